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

#include <functional>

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

TEST(ConfirmDialog, LayoutsPlaceTheirButtonsLeftToRight)
{
    Tsure_Form dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tips"));
    EXPECT_EQ(dialog.size(), QSize(443, 266));

    struct Shown {
        bool ok, yesall, no, cancel;
        int okLeft, cancelLeft;
    } shown{};
    auto record = [&] {
        shown = {dialog.ok_button->isVisible(), dialog.yesall_button->isVisible(), dialog.no_button->isVisible(),
                 dialog.cancel_button->isVisible(), dialog.ok_button->x(), dialog.cancel_button->x()};
    };
    AskAndAct(dialog, Tsure_Form::kReplaceOrCancel, QStringLiteral("q"), {}, record);
    EXPECT_TRUE(shown.ok && shown.cancel && !shown.yesall && !shown.no);
    EXPECT_EQ(shown.okLeft, 122);
    EXPECT_EQ(shown.cancelLeft, 227);

    int yesallLeft = 0, noLeft = 0;
    AskAndAct(dialog, Tsure_Form::kReplaceAllSkipOrCancel, QStringLiteral("q"), {}, [&] {
        record();
        yesallLeft = dialog.yesall_button->x();
        noLeft = dialog.no_button->x();
    });
    EXPECT_TRUE(shown.ok && shown.yesall && shown.no && shown.cancel);
    EXPECT_EQ(shown.okLeft, 17);
    EXPECT_EQ(yesallLeft, 122);
    EXPECT_EQ(noLeft, 227);
    EXPECT_EQ(shown.cancelLeft, 332);
    EXPECT_EQ(dialog.ok_button->y(), 208);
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
