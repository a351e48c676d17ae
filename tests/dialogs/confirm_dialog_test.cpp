// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ConfirmDialog.h"

#include "controls/GlintButton.h"
#include "run/OutputNaming.h"
#include "ui/DialogKit.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

void Click(TGlintButton* button)
{
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
}

// Shows the dialog modally and lets `user` act on it once it is up.
void AskAndAct(Tsure_Form& dialog, int mode, const QString& message, const QString& hint,
               const std::function<void()>& user, QString* hintWhileShown = nullptr)
{
    QWidget main;
    main.setGeometry(100, 100, 903, 669);
    QTimer::singleShot(0, &dialog, [&] {
        if (hintWhileShown != nullptr) {
            *hintWhileShown = dialog.Label1->toolTip();
        }
        user();
        if (dialog.isVisible()) {
            dialog.close();
        }
    });
    dialog.AskModally(&main, mode, message, hint);
}

// The buttons of a layout from left to right.
std::vector<QString> RowOrder(const Tsure_Form& dialog)
{
    std::vector<TGlintButton*> shown;
    for (TGlintButton* button : dialog.findChildren<TGlintButton*>()) {
        if (button->isVisible()) {
            shown.push_back(button);
        }
    }
    std::sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    std::vector<QString> names;
    for (const TGlintButton* button : shown) {
        names.push_back(button->objectName());
    }
    return names;
}

std::vector<QString> InDesktopOrder(std::vector<QString> affirmativeFirst)
{
    if (velmora::ui::AffirmativeButtonLast(velmora::ui::DesktopButtonLayout())) {
        std::reverse(affirmativeFirst.begin(), affirmativeFirst.end());
    }
    return affirmativeFirst;
}

// The box is as large as its question and its answers, which stand in one row below the question
// in the desktop's order, evenly spaced and centred.
TEST(ConfirmDialog, LayoutsFitTheQuestionAndFollowTheDesktopsOrder)
{
    Tsure_Form dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tips"));
    struct Case {
        int mode;
        std::vector<QString> affirmativeFirst;
    };
    const Case cases[] = {
        {Tsure_Form::kReplaceOrCancel, {"ok_button", "cancel_button"}},
        {Tsure_Form::kReplaceAllSkipOrCancel, {"ok_button", "yesall_button", "no_button", "cancel_button"}},
    };
    const QString question = QStringLiteral("holiday_000123.jpg\nalready exist,overwrite currently file?");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<QString> order;
        QRect label;
        QSize size;
        std::vector<QRect> places;
        AskAndAct(dialog, c.mode, question, {}, [&] {
            order = RowOrder(dialog);
            label = dialog.Label1->geometry();
            size = dialog.size();
            for (const QString& name : order) {
                places.push_back(dialog.findChild<TGlintButton*>(name)->geometry());
            }
        });
        EXPECT_EQ(order, InDesktopOrder(c.affirmativeFirst));
        ASSERT_EQ(places.size(), c.affirmativeFirst.size());
        // Compact: no more than a margin of room around the question and the row.
        EXPECT_LT(size.height(), 200);
        EXPECT_LE(size.width(), std::max({360, label.right() + 40, places.back().right() + 30}));
        EXPECT_GE(places.front().left(), 12);
        EXPECT_LE(places.back().right(), size.width() - 12);
        EXPECT_LE(std::abs(places.front().left() - (size.width() - 1 - places.back().right())), 1);
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_GT(places[i].top(), label.bottom());
            EXPECT_LT(places[i].bottom(), size.height());
            if (i > 0) {
                EXPECT_EQ(places[i].left() - places[i - 1].right() - 1, 10);
                EXPECT_EQ(places[i].top(), places[0].top());
            }
        }
    }
    // A fixed box: the title bar offers no maximising.
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

// The question answered with the keys alone: the answer that replaces nothing has the focus, Tab
// or the arrows reach Replace, Enter or Space presses it; Esc is Cancel, which writes over nothing.
TEST(ConfirmDialog, KeysAloneAnswerTheQuestion)
{
    struct Case {
        const char* what;
        int mode;
        std::vector<Qt::Key> keys;
        bool answer, yesToAll, cancel;
    };
    const bool mirrored = velmora::ui::AffirmativeButtonLast(velmora::ui::DesktopButtonLayout());
    // Towards Replace from the focused default along the row.
    const Qt::Key towardsReplace = mirrored ? Qt::Key_Right : Qt::Key_Left;
    const Case cases[] = {
        {"Enter keeps the file (capture)", Tsure_Form::kReplaceOrCancel, {Qt::Key_Return}, false, false, true},
        {"Tab, Enter replaces", Tsure_Form::kReplaceOrCancel, {Qt::Key_Tab, Qt::Key_Return}, true, false, false},
        {"Right, Enter replaces", Tsure_Form::kReplaceOrCancel, {Qt::Key_Right, Qt::Key_Return}, true, false, false},
        {"Left, Space replaces", Tsure_Form::kReplaceOrCancel, {Qt::Key_Left, Qt::Key_Space}, true, false, false},
        {"Enter skips (run)", Tsure_Form::kReplaceAllSkipOrCancel, {Qt::Key_Enter}, false, false, false},
        {"one step to Replace all", Tsure_Form::kReplaceAllSkipOrCancel, {towardsReplace, Qt::Key_Return}, true, true, false},
        {"two steps to Replace", Tsure_Form::kReplaceAllSkipOrCancel, {towardsReplace, towardsReplace, Qt::Key_Return},
         true, false, false},
        {"Esc cancels the run", Tsure_Form::kReplaceAllSkipOrCancel, {Qt::Key_Escape}, false, false, true},
        {"Esc keeps the file (capture)", Tsure_Form::kReplaceOrCancel, {Qt::Key_Escape}, false, false, true},
    };
    Tsure_Form dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool stillOpen = true;
        AskAndAct(dialog, c.mode, QStringLiteral("shot.png"), {}, [&] {
            for (Qt::Key key : c.keys) {
                QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
                QTest::keyClick(target, key);
            }
            stillOpen = dialog.isVisible();
        });
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(dialog.SureAnswer, c.answer);
        EXPECT_EQ(dialog.SureYesToAll, c.yesToAll);
        EXPECT_EQ(dialog.SureCancel, c.cancel);
    }
}

TEST(ConfirmDialog, EachWayOfClosingLeavesItsAnswer)
{
    struct Case {
        const char* button; // empty: the title-bar close box
        bool answer, yesToAll, cancel;
    };
    const Case cases[] = {
        {"ok_button", true, false, false},
        {"yesall_button", true, true, false},
        {"no_button", false, false, false},
        {"cancel_button", false, false, true},
        {"", false, false, false},
    };
    Tsure_Form dialog;
    for (const auto& c : cases) {
        AskAndAct(dialog, Tsure_Form::kReplaceAllSkipOrCancel, QStringLiteral("q"), {}, [&] {
            if (*c.button != '\0') {
                Click(dialog.findChild<TGlintButton*>(QString::fromLatin1(c.button)));
            }
        });
        EXPECT_EQ(dialog.SureAnswer, c.answer) << c.button;
        EXPECT_EQ(dialog.SureYesToAll, c.yesToAll) << c.button;
        EXPECT_EQ(dialog.SureCancel, c.cancel) << c.button;
    }
    // A "Replace all" of one showing is gone at the next activation.
    AskAndAct(dialog, Tsure_Form::kReplaceAllSkipOrCancel, QStringLiteral("q"), {},
              [&] { Click(dialog.yesall_button); });
    ASSERT_TRUE(dialog.SureYesToAll);
    bool yesToAllWhileShown = true;
    AskAndAct(dialog, Tsure_Form::kReplaceAllSkipOrCancel, QStringLiteral("q"), {},
              [&] { yesToAllWhileShown = dialog.SureYesToAll; });
    EXPECT_FALSE(yesToAllWhileShown);
}

TEST(ConfirmDialog, LongNamesShowFortyCharactersAndTheWholeNameAsHint)
{
    Tsure_Form dialog;
    const std::string longName = std::string(41, 'n') + ".jpg";
    const auto question = velmora::run::MakeOverwriteQuestion("/out/OutputPics/" + longName);
    QString hintWhileShown;
    QString textWhileShown;
    AskAndAct(dialog, Tsure_Form::kReplaceAllSkipOrCancel, QString::fromStdString(question.Message),
              QString::fromStdString(question.Hint), [&] { textWhileShown = dialog.Label1->text(); }, &hintWhileShown);
    EXPECT_EQ(textWhileShown, QString::fromStdString(std::string(40, 'n') + "...\nalready exist,overwrite currently file?"));
    EXPECT_EQ(hintWhileShown, QString::fromStdString(longName));
    EXPECT_TRUE(dialog.Label1->toolTip().isEmpty()); // the hint is off again afterwards
}

} // namespace

// The question, like every dialog, opens centred on the main window, each time it is asked. The
// place comes from the frames the desktop reports; a frame that is not known yet (an X11 desktop
// reports 1 x 1 for a dialog asked again right after its last answer) must not put the dialog's
// corner at the main window's centre.
TEST(ConfirmDialog, OpensCentredOnTheMainWindowEveryTime)
{
    const QRect mainFrame(100, 80, 905, 694);
    const QSize mainSize(903, 669);
    const QSize dialogSize(443, 266);
    struct Case {
        const char* What;
        QRect DialogFrame;
        QPoint Expected;
    };
    for (const Case& c : {Case{"framed", QRect(0, 0, 445, 291), QPoint(330, 282)},
                          Case{"not framed yet", QRect(5, 5, 443, 266), QPoint(331, 294)},
                          Case{"frame reported as 1 x 1", QRect(337, 315, 1, 1), QPoint(331, 294)}}) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(velmora::ui::CentredFramePlace(c.DialogFrame, dialogSize, mainFrame, mainSize), c.Expected);
    }
    EXPECT_EQ(velmora::ui::CentredFramePlace(QRect(0, 0, 445, 291), dialogSize, QRect(100, 80, 1, 1), mainSize),
              QPoint(100 + 451 - 222, 80 + 334 - 145));

    // The real dialog over a real window, asked again and again.
    QWidget main;
    main.setGeometry(100, 100, 903, 669);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    Tsure_Form dialog;
    for (int i = 0; i < 4; ++i) {
        QPoint centre;
        QTimer::singleShot(0, &dialog, [&] {
            QTest::qWait(20);
            centre = dialog.frameGeometry().center();
            dialog.close();
        });
        dialog.AskModally(&main, Tsure_Form::kReplaceOrCancel, QStringLiteral("shot.png"), {});
        EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 4) << "showing " << i;
    }
}
