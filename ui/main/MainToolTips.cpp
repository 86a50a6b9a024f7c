// SPDX-License-Identifier: MIT
// What each control of the main window does, in a sentence or two. A label says what its
// neighbour says, so that the pointer finds the same help on either.
#include "ui/main/MainToolTips.h"

#include "ui/main/ControlIds.h"
#include "ui/platform/DialogTemplate.h"

#include <QtGlobal>

namespace bf::ui {

namespace {

// QT_TRANSLATE_NOOP yields the Japanese text unchanged and marks it for translation under the
// context bf::ui::CMainDlg. A later lookup goes by that context and the exact source text, so
// rewording a tip here also means updating its entry in the translation.
const char kStart[] = QT_TRANSLATE_NOOP(
    "bf::ui::CMainDlg", "チェックしたファイルをクリーニングし、結果をそれぞれの横に別のファイルとして書きます。"
                        "元のファイルは変わりません。クリーニング中に押すと中止します。");
const char kFolder[] =
    QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "HTMLファイルを探すフォルダーです。最近のフォルダーから選ぶか、"
                                          "「参照...」で別のフォルダーを選びます。");
// Adjacent literals join into one string, so the three pieces are a single translation entry.
const char kFileList[] =
    QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "見つかったHTMLファイルと、クリーニング前と後のサイズです。"
                                          "チェックしたファイルがクリーニングされます。"
                                          "ダブルクリックすると、ソースと結果を並べて表示します。");
const char kBlockTags[] = QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "字下げブロックにするタグです（1行に1つ）。"
                                                                "これらのタグは行を改め、中身をタブで字下げします。");
// For tags that get a line break before them; kBCrTags is for those that get one after.
const char kFCrTags[] = QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "前で改行するタグです（1行に1つ）。");
const char kBCrTags[] = QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "後で改行するタグです（1行に1つ）。");
const char kLevel[] =
    QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "3組のタグリストから1組を選びます。左ほど見易さ優先、右ほどサイズ優先です。"
                                          "編集した組はその位置に保存されます。");

// A control with an id of its own has nullptr as its text. Labels with id 0 are told apart by
// their template text alone, so a label reworded in the template needs the same change here, the
// leading ■ included. For example, id 0 with "サイズ優先" stands for kLevel, and the row with "" is for
// an id 0 control without text.
const TemplateToolTip kToolTips[] = {
    {kIdStart, nullptr, kStart},
    {kIdFolderBox, nullptr, kFolder},
    {kIdFolderLabel, nullptr, kFolder},
    {kIdSelectAll, nullptr, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "一覧の全てのファイルにチェックを付けます。")},
    {kIdDeselectAll, nullptr, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "一覧の全てのファイルのチェックを外します。")},
    {kIdFileList, nullptr, kFileList},
    {0, "■ファイル一覧", kFileList},
    {kIdCountLabel, nullptr, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "チェックしたファイルの数です。")},
    {kIdNoTab, nullptr, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "ブロックの中身をタブで字下げしません。")},
    {kIdUpper, nullptr,
     QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "タグ名を大文字で書きます。チェックしないと小文字で書きます。")},
    {kIdRenderSafe, nullptr,
     QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "ブラウザで見た表示が変わらないようにクリーニングします。"
                                           "表示される空白を残し、属性の値とテキストエリアの中身はそのまま写します。")},
    {kIdBlockTags, nullptr, kBlockTags},
    {0, "■字下げブロック", kBlockTags},
    {kIdFCrTags, nullptr, kFCrTags},
    {0, "■前方改行タグ", kFCrTags},
    {kIdBCrTags, nullptr, kBCrTags},
    {0, "■後方改行タグ", kBCrTags},
    {0, "", QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "Brackenfold: HTMLファイルをまとめて整形します。")},
    {kIdPrompt, nullptr, QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "次にすることと、クリーニング中かどうかです。")},
    {kIdSubFolder, nullptr,
     QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "フォルダーの中のサブフォルダーにあるHTMLファイルも一覧にします。")},
    {kIdApplyAll, nullptr,
     QT_TRANSLATE_NOOP("bf::ui::CMainDlg", "チェックした各ファイルをそのクリーニング結果で置き換えます。")},
    {kIdClearAll, nullptr,
     QT_TRANSLATE_NOOP("bf::ui::CMainDlg",
                       "全てのクリーニング結果のファイルを削除します。元のファイルは変わりません。")},
    {kIdLevel, nullptr, kLevel},
    {0, "サイズ優先", kLevel},
    {0, "見易さ優先", kLevel},
};

} // namespace

// The rows point at text of static storage, so a tip from the table stays valid for the whole run
// and is not the caller's to free.
const char* MainToolTip(int id, std::string_view text)
{
    return FindToolTip(kToolTips, id, text);
}

} // namespace bf::ui
