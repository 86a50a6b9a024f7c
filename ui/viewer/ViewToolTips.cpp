// SPDX-License-Identifier: MIT
// What each control of the viewer does. A label says what the box below it says.
#include "ui/viewer/ViewToolTips.h"

#include "ui/platform/DialogTemplate.h"
#include "ui/viewer/CViewDlg.h"

#include <QtGlobal>

namespace bf::ui {

namespace {

// The macro only marks the text for translation and leaves it in Japanese; CreateControls looks it
// up later through CViewDlg::tr, so the context named here must stay bf::ui::CViewDlg.
const char kSource[] = QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "HTMLファイルの今のソースです。");
const char kResult[] = QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "クリーニングした結果です。結果がなければ空です。");

// The source heading has id 0 in the dialog template, so its row also carries the heading's text,
// which must change together with the one in kTemplate.
const TemplateToolTip kToolTips[] = {
    {kIdViewClose, nullptr, QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "このビュアーを閉じます。")},
    {kIdViewApply, nullptr,
     QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "このHTMLファイルをクリーニング結果で置き換えます。")},
    {0, "■HTMLファイル", kSource},
    {kIdViewSource, nullptr, kSource},
    {kIdViewResultLabel, nullptr, kResult},
    {kIdViewResult, nullptr, kResult},
    {kIdViewIcon, nullptr, QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "Brackenfold: HTMLファイルをまとめて整形します。")},
    {kIdViewToggle, nullptr,
     QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "ソースの表示と、ブラウザで表示したページを切り替えます。")},
    {kIdViewSourceBrowser, nullptr,
     QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "HTMLファイルをブラウザで表示したものです。")},
    {kIdViewResultBrowser, nullptr, QT_TRANSLATE_NOOP("bf::ui::CViewDlg", "結果をブラウザで表示したものです。")},
};

} // namespace

// Takes the template's text before translation, so the id 0 row matches in whatever language the
// window shows.
const char* ViewToolTip(int id, std::string_view text)
{
    return FindToolTip(kToolTips, id, text);
}

} // namespace bf::ui
