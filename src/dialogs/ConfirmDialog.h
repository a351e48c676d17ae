// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class TGlintButton;

// The program's own question box for a picture file that already exists. The caller sets the
// button layout (SureMode) and the question (SureMessage), shows it modally and reads the answer
// flags afterwards; they are cleared at every activation, so they describe only the last showing.
// Closing it with the title-bar close box leaves all three answer flags false. The box is as large
// as its question; its answers stand in the desktop's order, the one that replaces nothing has the
// focus, the arrows and Tab move it, Enter and Space press the focused answer, Esc presses Cancel.
class Tsure_Form : public QDialog {
    Q_OBJECT
public:
    // SureMode: the two button layouts.
    static constexpr int kReplaceOrCancel = 0;
    static constexpr int kReplaceAllSkipOrCancel = 2;

    explicit Tsure_Form(QWidget* parent = nullptr);

    int SureMode = kReplaceOrCancel;
    QString SureMessage;
    bool SureAnswer = false;
    bool SureYesToAll = false;
    bool SureCancel = false;

    // The caller's protocol: centred on the main window; the question's hint (the whole file
    // name when the shown one is shortened) while it shows; modal.
    void AskModally(const QWidget* mainWindow, int mode, const QString& message, const QString& hint);

    QLabel* Label1 = nullptr;
    TGlintButton* ok_button = nullptr;
    TGlintButton* yesall_button = nullptr;
    TGlintButton* no_button = nullptr;
    TGlintButton* cancel_button = nullptr;

    // The answers of the layout, affirmative first, and the one that has the focus at first.
    std::vector<QWidget*> ShownButtons() const;
    TGlintButton* DefaultButton() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Sizes the box to the question and its answers and places them.
    void FitToQuestion();
    void FormActivate();
    void ok_buttonClick();
    void yesall_buttonClick();
    void no_buttonClick();
    void cancel_buttonClick();
    void ClearAnswer();

    QLabel* background_ = nullptr;
};
