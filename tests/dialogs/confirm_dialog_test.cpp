// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ConfirmDialog.h"

#include "controls/GlintButton.h"
#include "run/OutputNaming.h"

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
