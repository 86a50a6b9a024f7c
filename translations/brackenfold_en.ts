<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>bf::ui::CAboutDlg</name>
    <message>
        <source>バージョン情報 Brackenfold</source>
        <translation>About Brackenfold</translation>
    </message>
    <message>
        <source>Brackenfold Version %1</source>
        <translation>Brackenfold Version %1</translation>
    </message>
    <message>
        <source>Copyright (C) 2026 The Brackenfold developers</source>
        <translation>Copyright (C) 2026 The Brackenfold developers</translation>
    </message>
    <message>
        <source>Brackenfoldホームページ</source>
        <translation>Brackenfold home page</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>このボックスを閉じます。</source>
        <translation>Closes this box.</translation>
    </message>
    <message>
        <source>Brackenfoldのホームページをブラウザで開き、このボックスを閉じます。</source>
        <translation>Opens the Brackenfold home page in your browser and closes this box.</translation>
    </message>
</context>
<context>
    <name>bf::ui::CFileListCtrl</name>
    <message>
        <source>ファイル名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>処理前</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>処理後</source>
        <translation>After</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>Folder</translation>
    </message>
</context>
<context>
    <name>bf::ui::CMainDlg</name>
    <message>
        <source>クリーニングするファイルをチェックし、STARTボタンを押してください。&#x3000;リストをダブルクリックするとソースが表示されます。</source>
        <translation>Check the files to clean and press Clean. Double-click a file to see its source beside its result.</translation>
    </message>
    <message>
        <source>クリーニングをしています。。。    （STOPボタンを押すと中止します）</source>
        <translation>Cleaning the checked files...    (press Stop to stop)</translation>
    </message>
    <message>
        <source>バージョン情報 Brackenfold(&amp;A)...</source>
        <translation>&amp;About Brackenfold...</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>編集したタグリストを保存しますか？&#x3000;&#x3000;</source>
        <translation>Save the edited tag lists?</translation>
    </message>
    <message>
        <source>フォルダーを選択してください。</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>(選択ファイル&#x3000;%1)</source>
        <translation>(%1 checked)</translation>
    </message>
    <message>
        <source>クリーニングを開始しますか？&#x3000;&#x3000;</source>
        <translation>Clean the checked files now?</translation>
    </message>
    <message>
        <source>クリーニングを開始できませんでした。&#x3000;&#x3000;</source>
        <translation>Cleaning could not be started.</translation>
    </message>
    <message>
        <source>処理を中断しますか？&#x3000;&#x3000;</source>
        <translation>Stop cleaning?</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>START</source>
        <translation>Clean</translation>
    </message>
    <message>
        <source>&#x3000;(%1/%2)</source>
        <translation> (%1/%2)</translation>
    </message>
    <message>
        <source>全ての処理結果をHTMLファイルに適用しても良いですか？&#x3000;&#x3000;</source>
        <translation>Replace every checked HTML file by its result?</translation>
    </message>
    <message>
        <source>Brackenfold  (ファイルを検索しています・・・)&#x3000;ESCで中止できます。</source>
        <translation>Brackenfold  (looking for files...)  Esc stops the search.</translation>
    </message>
    <message>
        <source>Brackenfold&#x3000;－対象ファイル %1件</source>
        <translation>Brackenfold - files found: %1</translation>
    </message>
    <message>
        <source>対象ファイルが上限を超えました。&#x3000;&#x3000;</source>
        <translation>There are more files than the list can hold: only the first ones are listed.</translation>
    </message>
    <message>
        <source> (ファイル検索を中断しました。)</source>
        <translation> (the search was stopped)</translation>
    </message>
    <message>
        <source> (ファイル検索でエラーが発生しました。)</source>
        <translation> (the search met an error)</translation>
    </message>
    <message>
        <source>全て選択</source>
        <translation>Check all</translation>
    </message>
    <message>
        <source>選択解除</source>
        <translation>Uncheck all</translation>
    </message>
    <message>
        <source>字下げしない</source>
        <translation>No indenting</translation>
    </message>
    <message>
        <source>タグ大文字</source>
        <translation>Tag names in capitals</translation>
    </message>
    <message>
        <source>■字下げブロック</source>
        <translation>Block tags</translation>
    </message>
    <message>
        <source>■前方改行タグ</source>
        <translation>Break before</translation>
    </message>
    <message>
        <source>■ファイル一覧</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>フォルダー</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>クリーニングするファイルを選択し、STARTボタンを押してください。</source>
        <translation>Check the files to clean and press Clean.</translation>
    </message>
    <message>
        <source>■後方改行タグ</source>
        <translation>Break after</translation>
    </message>
    <message>
        <source>(選択ファイル    )</source>
        <translation>(    checked)</translation>
    </message>
    <message>
        <source>サブフォルダも検索</source>
        <translation>Include subfolders</translation>
    </message>
    <message>
        <source>全ての結果を適用</source>
        <translation>Apply all results</translation>
    </message>
    <message>
        <source>全ての結果を消去</source>
        <translation>Delete all results</translation>
    </message>
    <message>
        <source>サイズ優先</source>
        <translation>Small size</translation>
    </message>
    <message>
        <source>見易さ優先</source>
        <translation>Easy to read</translation>
    </message>
    <message>
        <source>チェックしたファイルをクリーニングし、結果をそれぞれの横に別のファイルとして書きます。元のファイルは変わりません。クリーニング中に押すと中止します。</source>
        <translation>Cleans the checked files, each into a result file of its own beside it; the files themselves do not change. While cleaning, stops it.</translation>
    </message>
    <message>
        <source>HTMLファイルを探すフォルダーです。最近のフォルダーから選ぶか、「参照...」で別のフォルダーを選びます。</source>
        <translation>The folder whose HTML files are listed. Pick a recent one, or Browse... to choose another.</translation>
    </message>
    <message>
        <source>見つかったHTMLファイルと、クリーニング前と後のサイズです。チェックしたファイルがクリーニングされます。ダブルクリックすると、ソースと結果を並べて表示します。</source>
        <translation>The HTML files found, with their sizes before and after cleaning. The checked files are cleaned. Double-click a file to see its source beside its result.</translation>
    </message>
    <message>
        <source>字下げブロックにするタグです（1行に1つ）。これらのタグは行を改め、中身をタブで字下げします。</source>
        <translation>Block tags, one a line: each starts a line of its own, and its contents are indented with tabs.</translation>
    </message>
    <message>
        <source>前で改行するタグです（1行に1つ）。</source>
        <translation>Tags that get a line break before them, one a line.</translation>
    </message>
    <message>
        <source>後で改行するタグです（1行に1つ）。</source>
        <translation>Tags that get a line break after them, one a line.</translation>
    </message>
    <message>
        <source>3組のタグリストから1組を選びます。左ほど見易さ優先、右ほどサイズ優先です。編集した組はその位置に保存されます。</source>
        <translation>Chooses one of three sets of tag lists, from easy to read (left) to small in size (right). A set you edit is saved as that set.</translation>
    </message>
    <message>
        <source>一覧の全てのファイルにチェックを付けます。</source>
        <translation>Checks every file in the list.</translation>
    </message>
    <message>
        <source>一覧の全てのファイルのチェックを外します。</source>
        <translation>Unchecks every file in the list.</translation>
    </message>
    <message>
        <source>チェックしたファイルの数です。</source>
        <translation>How many files are checked.</translation>
    </message>
    <message>
        <source>ブロックの中身をタブで字下げしません。</source>
        <translation>Does not indent the contents of blocks with tabs.</translation>
    </message>
    <message>
        <source>タグ名を大文字で書きます。チェックしないと小文字で書きます。</source>
        <translation>Writes tag names in capitals; unchecked, in small letters.</translation>
    </message>
    <message>
        <source>Brackenfold: HTMLファイルをまとめて整形します。</source>
        <translation>Brackenfold reformats HTML files in bulk.</translation>
    </message>
    <message>
        <source>次にすることと、クリーニング中かどうかです。</source>
        <translation>What to do next, or that cleaning is going on.</translation>
    </message>
    <message>
        <source>フォルダーの中のサブフォルダーにあるHTMLファイルも一覧にします。</source>
        <translation>Lists the HTML files in the folder&apos;s subfolders too.</translation>
    </message>
    <message>
        <source>チェックした各ファイルをそのクリーニング結果で置き換えます。</source>
        <translation>Replaces each checked file by its cleaned result.</translation>
    </message>
    <message>
        <source>全てのクリーニング結果のファイルを削除します。元のファイルは変わりません。</source>
        <translation>Deletes every result file; the files themselves do not change.</translation>
    </message>
    <message>
        <source>表示を変えない</source>
        <translation>Keep how pages look</translation>
    </message>
    <message>
        <source>ブラウザで見た表示が変わらないようにクリーニングします。表示される空白を残し、属性の値とテキストエリアの中身はそのまま写します。</source>
        <translation>Cleans so that what a browser shows stays the same: blanks that show are kept, attribute values and the content of text areas are copied as they are.</translation>
    </message>
</context>
<context>
    <name>bf::ui::CViewDlg</name>
    <message>
        <source>Brackenfold  HTMLビュアー</source>
        <translation>Brackenfold  HTML viewer</translation>
    </message>
    <message>
        <source>処理結果をHTMLファイルに適用しても良いですか？&#x3000;&#x3000;</source>
        <translation>Replace the HTML file by its result?</translation>
    </message>
    <message>
        <source>クリーニング中は処理結果を適用できません。&#x3000;&#x3000;</source>
        <translation>A result cannot be applied while cleaning is going on.</translation>
    </message>
    <message>
        <source>ブラウザで見る</source>
        <translation>Show rendered</translation>
    </message>
    <message>
        <source>ソースで見る</source>
        <translation>Show source</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>処理結果を
HTMLに適用</source>
        <translation>Apply result
to HTML file</translation>
    </message>
    <message>
        <source>■HTMLファイル</source>
        <translation>HTML file</translation>
    </message>
    <message>
        <source>■処理結果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>HTMLファイルの今のソースです。</source>
        <translation>The source of the HTML file as it is now.</translation>
    </message>
    <message>
        <source>クリーニングした結果です。結果がなければ空です。</source>
        <translation>The cleaned result; empty when there is none.</translation>
    </message>
    <message>
        <source>このビュアーを閉じます。</source>
        <translation>Closes this viewer.</translation>
    </message>
    <message>
        <source>このHTMLファイルをクリーニング結果で置き換えます。</source>
        <translation>Replaces this HTML file by its cleaned result.</translation>
    </message>
    <message>
        <source>Brackenfold: HTMLファイルをまとめて整形します。</source>
        <translation>Brackenfold reformats HTML files in bulk.</translation>
    </message>
    <message>
        <source>ソースの表示と、ブラウザで表示したページを切り替えます。</source>
        <translation>Switches between the source text and the pages as a browser shows them.</translation>
    </message>
    <message>
        <source>HTMLファイルをブラウザで表示したものです。</source>
        <translation>The HTML file as a browser shows it.</translation>
    </message>
    <message>
        <source>結果をブラウザで表示したものです。</source>
        <translation>The result as a browser shows it.</translation>
    </message>
</context>
</TS>
