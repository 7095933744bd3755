// The status-bar prompts and tool tips of the commands as a user meets them: every command item
// of the menu bar, hovered with the mouse in its open menu, shows its prompt in the status bar,
// and its tool tip (on the tool bars too) is the command's own or, where it has none, its menu
// text. Also the places of commands reached only through one menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "app/CMainFrame.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/MeshTestUtil.h"
#include "document/Na3DViewFigureGroup.h"
#include "materials/texture/NaTextureListOperations.h"

namespace {

// A table of command ids with their expected texts drives the first test in two passes. The first
// pass opens the menus with the mouse and stores, under each tabled id it hovers, what the status
// bar showed. The second goes through the table and compares it with the action's own texts, the
// tool bar buttons and the stored messages. The second test does not use the table: it builds a
// small document, runs items through the session's clickMenu, checks figures, textures and
// history, and then searches the menu tree for two ids. Both tests let the session settle between
// changing the state and using the menus.
struct Prompt {
    // The number the command's action carries in data(), which is how menu items and tool bar
    // buttons are matched to this row.
    unsigned id;
    // Compared as UTF-8 bytes, so punctuation and character width count: "．" and "。" are
    // different, and so are "Ｚ" and "Z".
    const char* prompt;
    // Null where the command has a prompt only: the tool tip is then its menu text.
    const char* tip;
};

// clang-format off
const Prompt kPrompts[] = {
    {32774, "図形を指定の名前のファイルに保存します。", nullptr},
    {32776, "ファイルを読み込み，現在の図形に付け加えます．", nullptr},
    {32796, "テクスチャを読み込み、Ｚ軸正の方向からすべての面に貼ります。", nullptr},
    {32799, "現在のすべての図形データに対する各種情報の表示を行います。", "各種情報の表示"},
    {32816, "点をファイルに書き出します．", "点の書き出し"},
    {32817, "線分とポリラインをファイルに書き出します．", "線の書き出し"},
    {32818, "三角形と三角形メッシュをファイルに書き出します．", "面の書き出し..."},
    {32822, "図形の一番近い頂点が入力されます。", nullptr},
    {32827, "描画平面を視線方向と垂直を保つように回転するかどうかを設定します。", nullptr},
    {32829, "描画平面上の点が入力されます。", nullptr},
    {32831, "図形上の点が入力されます。", nullptr},
    {32839, "編集用光源の方向を設定します。", nullptr},
    {32840, "Ｚを固定し、XY平面上で動きます。", nullptr},
    {32841, "Ｙを固定し、ＺＸ平面上で動きます。", nullptr},
    {32842, "Ｘを固定し、YZ平面上で動きます。", nullptr},
    {32843, "マウスにより画面と平行方向に動きます。", nullptr},
    {32845, "マウスによりＸ軸方向に動きます。", nullptr},
    {32846, "マウスによりＹ軸方向に動きます。", nullptr},
    {32847, "マウスによりＺ軸方向に動きます。", nullptr},
    {32862, "選択された三角形と三角形メッシュを一つにまとめた新しい三角形メッシュを作成します。", "三角形メッシュ作成"},
    {32863, "選択された図形の頂点をファイルに書き出します。", "頂点の書き出し"},
    {32875, "三次元カーソルの位置に三角形メッシュの球を追加します。", "球の追加"},
    {32876, "マウスにより、あらかじめ指定した方向に動きます。", nullptr},
    {32877, "三次元カーソルの位置に三角形メッシュの直方体を追加します。", "直方体の追加"},
    {32878, "三次元カーソルの位置に三角形メッシュの円柱を追加します。", "円柱の追加"},
    {32879, "三次元カーソルの位置に三角形メッシュの四角錐を追加します。", "四角錐の追加"},
    {32880, "三次元カーソルの位置に三角形メッシュの円錐を追加します。", "円錐の追加"},
    {32881, "三次元カーソルの位置に三角形メッシュのトーラス（ドーナツ型形状）を追加します。", "トーラスの追加"},
    {32898, "三次元カーソルの位置にポリラインの円を追加します。", "円の追加"},
    {32901, "選択された図形の要素を細かく分割します。", "分割"},
    {32908, "三角形メッシュの部分を細かく分割します。", "分割"},
    {32912, "描画平面の一番近いグリッドが入力されます。", nullptr},
    {32913, "マウスにより、あらかじめ指定した軸に近づく（離れる）ように動きます。", nullptr},
    {32914, "マウスにより、あらかじめ指定した点に近づく（離れる）ように動きます。", nullptr},
    {32915, "マウスにより、描画平面に平行に移動します。", nullptr},
    {32916, "マウスにより、描画平面に垂直に移動します。", nullptr},
    {32917, "マウスにより、Ｙ/Ｚ軸まわりに回転します。", nullptr},
    {32919, "マウスにより、Ｘ軸まわりに回転します。", nullptr},
    {32920, "マウスにより、Ｙ軸まわりに回転します。", nullptr},
    {32921, "マウスにより、Ｚ軸まわりに回転します。", nullptr},
    {32924, "マウスにより、画面と垂直な軸まわりに回転します。", nullptr},
    {32925, "形ができるだけ変わらないように三角形メッシュの三角形を減らします。", nullptr},
    {32932, "マウスにより、画面の横方向と縦方向まわりに回転します。", nullptr},
    {32933, "マウスにより、あらかじめ指定した方向まわりに回転します。", nullptr},
    {32935, "マウスにより、描画平面と垂直な方向まわりに回転します。", nullptr},
    {32936, "マウスにより、描画平面を決めている二つの方向まわりに回転します。", nullptr},
    {32943, "マウスにより画面と垂直の方向に動きます。", nullptr},
    {32951, "三次元カーソルの位置に三角形メッシュの円錐台を追加します。", "円錐台の追加"},
    {32952, "三次元カーソルの位置に三角形メッシュのパイプを追加します。", "パイプの追加"},
    {32955, "マウスにより、三次元カーソルのZ軸まわりに回転します。", nullptr},
    {32956, "マウスにより、三次元カーソルのＸ軸まわりに回転します。", nullptr},
    {32957, "マウスにより、三次元カーソルのY軸まわりに回転します。", nullptr},
    {32958, "マウスにより三次元カーソルのＺ軸方向に動きます。", nullptr},
    {32959, "マウスにより三次元カーソルのＹ軸方向に動きます。", nullptr},
    {32960, "マウスにより三次元カーソルのＸ軸方向に動きます。", nullptr},
    {32967, "三次元カーソルの位置に三角形メッシュの円盤を追加します。", "円盤の追加"},
    {32972, "三次元カーソルの位置に三角形メッシュの角丸直方体を追加します。", "角丸直方体の追加"},
    {32975, "図形データをDXF形式でファイルに保存します。", "DXF出力"},
    {32976, "三角形メッシュの角を落として丸みを帯びた形にします。", "角落とし"},
    {32991, "点/直線/ポリライン/曲線を経路に沿って押し出し、新たな図形を作成します。", "経路に沿った押し出し"},
    {32994, "三次元カーソルの位置にポリラインの螺旋を追加します。", "螺旋の追加"},
    {33004, "三次元カーソルの位置に三角形メッシュの平面を追加します。", "平面の追加"},
    {33007, "テクスチャを張った図形の上でテクスチャに直接色を描きます。", nullptr},
    {33027, "描画平面を、原点はそのままでXY平面と平行にします。", nullptr},
    {33028, "描画平面を、原点はそのままでYZ平面と平行にします。", nullptr},
    {33029, "描画平面を、原点はそのままでZX平面と平行にします。", nullptr},
    {33041, "三角形メッシュの部分を押し出して、面取りやコーナーを作成します。", "べベル"},
    {33042, "三次元カーソルの位置にメタボールを追加します。", "メタボールの追加"},
    {33044, "メタボール形状から三角形メッシュを作成します。材質の混合はなくなります。", "メタボール形状から三角形メッシュ作成"},
    {33045, "編集画面でのメタボール形状の描画の細かさを設定します。", "メタボール形状の近似度合いの設定"},
    {33046, "三次元カーソルの位置に楕球メタボールを追加します。", "楕球メタボールの追加"},
    {33048, "三次元カーソルの位置に線分メタボールを追加します。", "線分メタボールの追加"},
    {33049, "図形をファイルに上書き保存します。", nullptr},
    {33051, "ポリラインからウォークスルーアニメーションで使用するカメラ経路を作成します。", "カメラ経路の作成（ポリラインから）"},
    {33053, "カメラ経路を曲線で補間し、より滑らかにします。", "カメラ経路を曲線で補間"},
    {33054, "三角形メッシュの部分を切り離して新しい三角形メッシュにします。", "切り離し"},
    {33057, "図形データをSTL形式でファイルに保存します。", "STL出力"},
    {33058, "カメラ経路の視線方向を反転します。", "カメラ経路の視線方向反転"},
    {33059, "カメラ経路の上下方向を反転します。", "カメラ経路の上下反転"},
    {33060, "選択されている線分、ポリライン、カメラ経路を一つにまとめた新しいカメラ経路を作成します。", "カメラ経路を図形連結で作成"},
    {33061, "ショートカットキーやカスタマイズバー以外のすべての設定を初期化します。", nullptr},
    {33064, "現在の視点位置を固定したまま周りを見渡すことができます。", nullptr},
    {33072, "三次元カーソルの位置にポリラインの長方形を追加します。", "長方形の追加"},
    {33073, "三次元カーソルの位置に直方体メタボールを追加します。", "直方体メタボールの追加"},
    {33074, "三次元カーソルの位置にトーラスメタボールを追加します。", "トーラスメタボールの追加"},
    {33077, "三次元カーソルの位置に曲線で作られた円を追加します。", "円（曲線）の追加"},
    {33078, "三次元カーソルの位置に曲面で作られた球を追加します。", "球（曲面）の追加"},
    {33081, "三次元カーソルの位置に曲面で作られたトーラスを追加します。", "トーラス（曲面）の追加"},
    {33082, "三角形メッシュ、細分割曲面の穴がふさがるように適当な面を追加します。", "穴をふさぐ"},
    {33083, "点/線分/ポリライン/曲線を回転させて新たな図形を作成します。", "回転押し出し"},
    {33086, "曲線、曲面の部分選択されたところに折り目をつけます。", "折り目をつける"},
    {33088, "曲線、曲面の、部分選択されている折り目を解除します。", "折り目解除"},
    {33089, "描画平面の原点を現在の注視点の位置に合わせます。", nullptr},
    {33104, "描画平面を原点(0, 0, 0)に合わせます。", nullptr},
    {33106, "移動、回転、拡大、反転を組み合わせて図形を複製します。", nullptr},
    {33107, "編集画面でメタボール形状を滑らかに表示します。", "メタボール形状を滑らかに表示"},
    {33109, "三次元カーソルの位置に曲面で作られた直方体を追加します。", "直方体（曲面）の追加"},
    {33110, "三次元カーソルの位置に曲面で作られた円柱を追加します。", "円柱（曲面）の追加"},
    {33111, "三次元カーソルの位置に曲面で作られた円錐を追加します。", "円錐（曲面）の追加"},
    {33112, "三次元カーソルの位置に曲面で作られた四角錐を追加します。", "四角錐（曲面）の追加"},
    {33118, "三次元カーソルの位置にポリラインの星を追加します。", "星の追加"},
    {33119, "三次元カーソルの位置に円柱メタボールを追加します。", "円柱メタボールの追加"},
    {33120, "三角形メッシュを連結した複数の三角形ごとに分割します。", "複数の島に分割"},
    {33121, "三次元カーソルの位置に三角形メッシュの角丸円柱を追加します。", "角丸円柱の追加"},
    {33122, "三次元カーソルの位置に三角形メッシュの角丸円錐を追加します。", "角丸円錐の追加"},
    {33125, "二つの三角形メッシュ間のブーリアン演算（交差、和、積）を行います。", "ブーリアン演算"},
    {33126, "一連の曲線をつなげて、それらを通る新しい曲面を作成します。", "ロフト"},
    {33127, "三角形メッシュ全体を細かく分割し、丸めます。", "丸める"},
    {33128, "三角形メッシュの選択された部分の凹凸を減らします。三角形の数は変わりません。", "凹凸を減らす"},
    {33131, "重なっている線分/ポリライン/曲線を、重なった位置で分割します。", "線の交差計算"},
    {33132, "選択された図形をファイルに書き出します。", nullptr},
    {33133, "図形データを3DS形式でファイルに保存します。", "3DS出力"},
    {33134, "見えない線を隠した陰線処理イメージを作成します。", "陰線処理"},
    {33135, "三角形メッシュの辺に重なる線分を作成します。", "辺から線分を作成"},
    {33140, "平面上にある曲線に対して、それと平行に少し離れた曲線を作成します。", "曲線の二次元オフセット"},
    {33141, "選択した曲面と指定の距離だけ離れた曲面を作成します。", "曲面のオフセット"},
    {33142, "図形の描画平面より上にある部分を隠して表示します。", nullptr},
    {33143, "図形の描画平面より下にある部分を隠して表示します。", nullptr},
    {33145, "指定の図形の頂点の位置に元の図形を複製します。", nullptr},
    {33147, "編集画面でメタボール形状に光沢をつけて表示します。", "メタボール形状を光沢をつけて表示"},
    {33150, "編集画面の各種設定を行います。", nullptr},
    {33153, "三角形メッシュの各三角形の表/裏方向を隣同士で合わせます。", "表/裏の整列"},
    {33164, "選択された図形の属性を変更します。", nullptr},
    {33168, "三角形メッシュから細分割曲面を作成します。", "細分割曲面の作成"},
    {33169, "細分割曲面から三角形メッシュを作成します。", "三角形メッシュ作成"},
    {33170, "三次元カーソルを選択されている図形を囲む位置に配置します。", nullptr},
    {33174, "三角形メッシュ、細分割曲面の穴がふさがるように適当な面を追加します。", "穴をふさぐ"},
    {33176, "細分割曲面を一回分割して丸くします。", "細分割"},
    {33177, "細分割曲面の離れた二つの部分を連結します。", "連結"},
    {33178, "複数の細分割曲面を、一つにまとめます。", "一つにまとめる"},
    {33182, "細分割曲面の指定した部分を切り離します。", "切り離し"},
    {33204, "三次元カーソルの位置に三角形メッシュの正多面体を追加します。", "正多面体の追加"},
    {33207, "高さマップの表面を滑らかにします．", "高さマップを滑らかに"},
    {33209, "関節の先端をマウスで動かすことで、複数の関節を一度に動かします。", "インバース キネマティクス"},
    {33211, "高さマップから三角形メッシュを作成します。", "高さマップから三角形メッシュ作成"},
    {33212, "選択されている線分/ポリライン/曲線を選択されている三角形/三角形メッシュ/曲面で切断します。", "線を面で切断"},
    {33215, "図形データをVRML v1.0形式でファイルに保存します．VRMLv1.0出力", nullptr},
    {33218, "三次元カーソルの位置に四角錐メタボールを追加します。", "四角錐メタボールの追加"},
    {33219, "三次元カーソルの位置に円錐メタボールを追加します。", "円錐メタボールの追加"},
    {33220, "図形の中心の位置が入力されます。", nullptr},
    {33221, "選択された図形の頂点で、ある距離以内の頂点の位置を合わせます。", "頂点の位置を合わせる"},
    {33233, "三次元カーソルの位置に曲面で作られた長方形を追加します。", "長方形（曲面）の追加"},
    {33568, "三角形メッシュの直線の辺上にある余分な頂点削除します。", "辺上の余分な頂点削除"},
    {57601, "既存のファイルを開きます．", nullptr},
};
// clang-format on

// The menu text without its mnemonic and trailing dots, as a tool tip shows it.
QString shortText(const QString& menuText) {
    // The mnemonic is looked for first because cutting there also drops dots that follow it:
    // "開く(&O)..." has "(&" at 2 and gives "開く". The dots are searched for only when there is no
    // mnemonic, and a text with neither comes back whole.
    qsizetype end = menuText.indexOf(QStringLiteral("(&"));
    if (end < 0) end = menuText.indexOf(QStringLiteral("..."));
    return end < 0 ? menuText : menuText.left(end);
}

}  // namespace

TEST(MenuPrompts, EveryQuotedPromptShowsWhenItsItemIsHovered) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CMainFrame* frame = session.frame();
    QStatusBar* status = frame->statusBar();
    // The menus below are worked with mouse events rather than by triggering actions, so the
    // window is raised, made active and settled before the first one.
    frame->raise();
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    NaAppSession::settle();

    // Every item of every menu and submenu with a quoted prompt, hovered in turn: what the
    // status bar shows.
    std::set<unsigned> quoted;
    // Lets the walk pass over items without a row at once instead of waiting for their message.
    for (const Prompt& p : kPrompts) quoted.insert(p.id);
    // Keyed by command, so one that is met in two menus keeps the message of the place hovered
    // last.
    std::map<unsigned, QString> shown;
    // A std::function because the lambda calls itself for submenus. The menu passed in must
    // already be open, since its items are hit by their position on it.
    std::function<void(QMenu*)> hoverAll = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            // Separators and hidden items offer nothing to hover.
            if (a->isSeparator() || !a->isVisible()) continue;
            const QPoint at = menu->actionGeometry(a).center();
            if (QMenu* sub = a->menu()) {
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                // A submenu that stays shut is reported without ending the walk. An ASSERT here
                // would return from the lambda and leave the rest of this menu unvisited.
                if (!QTest::qWaitFor([sub] { return sub->isVisible(); }, 3000)) {
                    ADD_FAILURE() << "submenu " << a->text().toStdString() << " did not open";
                    continue;
                }
                // Done while the submenu is still open, so that its own items can be hovered.
                hoverAll(sub);
                // Escape closes the submenu alone; the parent takes the mouse again.
                QTest::keyClick(sub, Qt::Key_Escape);
                // Waits until the submenu is gone, so that it does not lie over the parent's next
                // items.
                EXPECT_TRUE(QTest::qWaitFor([sub] { return !sub->isVisible(); }, 3000));
                continue;
            }
            // An action without a number in its data gives 0, which no row uses, so it is skipped
            // below.
            const unsigned id = a->data().toUInt();
            if (!quoted.count(id)) continue;
            // Without this the text left by the item before could pass for this item's answer.
            status->clearMessage();
            // The mouse rests on the item until the menu takes it (a menu lets small first
            // motions pass) and the status bar answers.
            int nudge = 0;
            (void)QTest::qWaitFor(
                [&] {
                    // Both are needed: the menu must have taken this very item as its active one,
                    // and a message must have arrived since the clearing.
                    if (menu->activeAction() == a && !status->currentMessage().isEmpty())
                        return true;
                    // The position changes from one poll to the next, so that the menu sees
                    // motion: x runs through -6, -2, 2, 6 around the item's centre while y
                    // alternates between 0 and 1.
                    QTest::mouseMove(menu, at + QPoint(4 * (nudge % 4) - 6, nudge % 2));
                    ++nudge;
                    return false;
                },
                1000);
            // The result of the wait is dropped because the text itself is judged later. After a
            // timeout with no message an empty string is stored, which matches no prompt and fails
            // in the second pass.
            shown[id] = status->currentMessage();
        }
    };
    QMenuBar* bar = frame->menuBar();
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        // An entry of the bar that opens no menu has nothing to walk.
        if (!menu) continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        // This stands in the test body and not in the lambda, so a top menu that does not open
        // ends the whole test.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000))
            << top->text().toStdString();
        hoverAll(menu);
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        // Lets the closing of the popups be processed before the next click on the menu bar.
        NaAppSession::settle();
    }

    // The tool bar buttons of each command.
    std::map<unsigned, std::vector<QWidget*>> buttons;
    // A command may have several buttons, on one bar or on different ones, so they are gathered in
    // a list per id. Entries with no widget or with 0 as their number are left out.
    for (QToolBar* toolBar : frame->toolBars())
        for (QAction* a : toolBar->actions())
            if (QWidget* w = toolBar->widgetForAction(a); w && a->data().toUInt() != 0)
                buttons[a->data().toUInt()].push_back(w);

    for (const Prompt& p : kPrompts) {
        // The result is used directly, so an id may be added to the table only if the frame has an
        // action for it.
        QAction* action = frame->commandAction(p.id);
        const QString prompt = QString::fromUtf8(p.prompt);
        // With no tip of its own in the table, the expected one is derived from the action's
        // current menu text, so renaming such an item changes what is expected here.
        const QString tip = p.tip ? QString::fromUtf8(p.tip) : shortText(action->text());
        EXPECT_EQ(action->statusTip().toStdString(), p.prompt) << p.id;
        EXPECT_EQ(action->toolTip().toStdString(), tip.toStdString()) << p.id;
        for (QWidget* button : buttons[p.id])
            EXPECT_EQ(button->toolTip().toStdString(), tip.toStdString()) << p.id;
        // An id missing from the map was not hovered in any menu, for instance because its item is
        // hidden. Only its action and its buttons are checked then.
        if (auto it = shown.find(p.id); it != shown.end()) {
            EXPECT_EQ(it->second.toStdString(), p.prompt)
                << p.id << " " << action->text().toStdString();
        }
        // Hovering a tool bar button shows the same prompt.
        for (QWidget* button : buttons[p.id]) {
            // A hidden or disabled button is not hovered; its tool tip has been compared above all
            // the same.
            if (!button->isVisible() || !button->isEnabled()) continue;
            // When a command has two buttons both show the same prompt, so a message left by the
            // first would otherwise count for the second.
            status->clearMessage();
            const QString want = QString::fromUtf8(p.prompt);
            int nudge = 0;
            const bool seen = QTest::qWaitFor(
                [&] {
                    // The pointer shifts by 0, 1 or 2 pixels from the centre in turn, so that
                    // successive polls are motions. The wait ends only on the exact prompt, so
                    // another message passing through does not stop it.
                    QTest::mouseMove(button, button->rect().center() + QPoint(nudge++ % 3, 0));
                    return status->currentMessage() == want;
                },
                2000);
            EXPECT_TRUE(seen) << p.id << " on its tool bar button shows "
                              << status->currentMessage().toStdString();
            // Takes the pointer off the button, so that the next one is entered afresh.
            QTest::mouseMove(frame->centralWidget(), QPoint(2, 2));
        }
    }
}

// Commands that only their menu item reaches: taking figures out of their group beside adding
// them, deleting every texture beside the texture commands, and the camera path made from a
// polyline among the other camera-path commands.
TEST(MenuPlaces, GroupRemovalTextureDeletionAndCameraPathItems) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    for (int k = 0; k < 2; ++k) {
        // release() gives up the unique_ptr's hold, so the mesh stays alive in the document's list
        // of raw pointers.
        doc.m_figures.push_back(
            mesh_test::meshOf(mesh_test::gridTris(2, 2, 4, k), doc.m_materials[0]).release());
        // The document starts without figures, so the mesh just pushed has index k. The two
        // indices are the ones grouped below.
        auto* add = new NaAddCommand(&doc);
        add->addFigure(k);
        doc.AddCommand(add);
    }
    Na3DViewFigureGroup* group = doc.GroupFigures({0, 1}, L"g");
    ASSERT_NE(group, nullptr);
    // The list was filled directly, so the change is flagged by hand and settled before a menu is
    // used.
    doc.m_sceneChanged = true;
    NaAppSession::settle();

    // 編集 > グループ/関節から削除, right under グループ/関節に追加: the selected figure leaves.
    QMenu* edit = nullptr;
    for (QAction* top : session.frame()->menuBar()->actions())
        if (NaAppSession::plainText(top->text()) == QStringLiteral("編集")) edit = top->menu();
    ASSERT_NE(edit, nullptr);
    // One copy of the list is kept because actions() returns a new list on each call, and the
    // iterators compared below must belong to the same one.
    const QList<QAction*> items = edit->actions();
    const auto at = std::find_if(items.begin(), items.end(),
                                 [](QAction* a) { return a->data().toUInt() == 33130; });
    ASSERT_NE(at, items.end());
    // Checked before the next line dereferences it: the found item could be the menu's last.
    ASSERT_NE(at + 1, items.end());
    EXPECT_EQ((*(at + 1))->data().toUInt(), 32811u);
    // Only the first figure is selected, so the command must free that one and leave the second in
    // the group.
    doc.m_figures[0]->setSelected(true);
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("編集"), QStringLiteral("グループ/関節から削除")}));
    EXPECT_EQ(doc.m_figures[0]->getGroup(), nullptr);
    EXPECT_EQ(doc.m_figures[1]->getGroup(), group);
    std::wstring name;
    // The newest history entry is the command that just ran, so its name shows that the removal
    // was recorded as a step of its own.
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"グループから削除");

    // 図形編集 > テクスチャをすべて削除: greyed without textures; with one, asked, then done.
    EXPECT_FALSE(
        session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("テクスチャをすべて削除")}));
    // Created directly in the document rather than through a dialog; a negative result would mean
    // that there is no texture to delete.
    ASSERT_GE(naCreateTexture(doc, {L"赤", 16, 16, 0x0000FF}), 0);
    ASSERT_EQ(doc.m_textures.size(), 1u);
    // Emptied so that the count below covers the deletion's question alone.
    session.messages.clear();
    // Set before the click, because the question comes up and is answered while the command runs.
    session.answer = QMessageBox::Yes;
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("テクスチャをすべて削除")}));
    NaAppSession::settle();
    // Replaces the Yes, so that it does not agree to a later question in this session.
    session.answer = QMessageBox::Ok;
    EXPECT_EQ(session.messages.size(), 1);
    EXPECT_TRUE(doc.m_textures.empty());
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"テクスチャをすべて削除");

    // The camera path from polylines sits under 図形編集 > カメラ経路, no longer under
    // アニメーション.
    const auto placeOf = [&](unsigned id) {
        // Holds the menus from the bar down to the one being searched, not the item itself. For
        // 33051 it ends as 図形編集, カメラ経路.
        QStringList path;
        std::function<bool(QMenu*)> find = [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                // The search goes depth first in menu order and stops at the first match, so a
                // command with two places reports the earlier one. On success the path is left as
                // it stands.
                if (a->data().toUInt() == id) return true;
                if (a->menu()) {
                    path.append(NaAppSession::plainText(a->text()));
                    if (find(a->menu())) return true;
                    // The submenu did not hold the command, so its name is taken back before the
                    // next item is tried.
                    path.removeLast();
                }
            }
            return false;
        };
        for (QAction* top : session.frame()->menuBar()->actions()) {
            // Starts again with this top menu's name, so nothing from the menu before remains.
            path = {NaAppSession::plainText(top->text())};
            if (top->menu() && find(top->menu())) return path;
        }
        // An id found nowhere gives an empty path, which equals neither of the places expected
        // below.
        return QStringList();
    };
    EXPECT_EQ(placeOf(33051),
              (QStringList{QStringLiteral("図形編集"), QStringLiteral("カメラ経路")}));
    // One name means that the item lies directly in that menu and not in a submenu of it.
    EXPECT_EQ(placeOf(32798), QStringList{QStringLiteral("図形編集")});
}
