#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The small dialog that asks whether an editing window's changes are to be
// saved before it closes. It knows nothing of undo stacks or files: it only
// answers the user's choice. A fresh one is made for every question.
// Main thread only.
class SavePrompt : public QDialog {
    Q_OBJECT

public:
    static constexpr int kSave = 1;
    static constexpr int kDontSave = -1;
    static constexpr int kCancel = 0;

    explicit SavePrompt(QWidget* parent = nullptr);

    // Shows the dialog modally and answers kSave, kDontSave or kCancel; a
    // dialog closed without a button press answers kCancel. While the program
    // quits after its main window closed the question cannot be cancelled:
    // Cancel is gone and "Don't Save" moves next to "Save".
    int PromptToSave();

    // The answer so far (kCancel until a button is pressed).
    int answer() const { return m_result; }

    QPushButton* saveButton() const { return m_save; }
    QPushButton* discardButton() const { return m_discard; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* promptLabel() const { return m_prompt; }
    QLabel* warningLabel() const { return m_warning; }
    QWidget* appIcon() const { return m_appIcon; }

    // Adapts the buttons to the state of the program (PromptToSave does this
    // before showing the dialog).
    void adaptButtons();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void answerWith(int result);

    int m_result = kCancel;
    QWidget* m_appIcon = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_warning = nullptr;
    QPushButton* m_discard = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};
