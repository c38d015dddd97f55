#pragma once

#include <QDialog>

class QTimer;

#include <functional>

namespace Ui {
class ErrorDialog;
}

// The area's pictures (the error icon, the spinner), loaded before first use.
void initMedicalRecordResources();

namespace Zuvelo {

// A failed service call: a short message and the service's details, which the user copies for
// user support instead of taking a screenshot.
class ErrorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ErrorDialog(QWidget *parent = nullptr);
    ~ErrorDialog() override;

    void setTexts(const QString &message, const QString &details);

    // Called with every dialog just before it runs modally; tests answer it.
    static void setShowHook(std::function<void(ErrorDialog *)> hook);

private:
    void copyDetails();
    void restoreCopyButton();

    Ui::ErrorDialog *ui;
    QTimer *m_timer; // "copyTimer": tests drive it in place of the clock
};

void showErrorDialog(const QString &message, const QString &details, QWidget *parent);

// The windows' confirmation questions: Yes and No, no default button; true for Yes. Tests answer
// them through the hook (called with the title and the text) instead of a modal box.
bool askYesNo(QWidget *parent, const QString &title, const QString &text);
void setQuestionHook(std::function<bool(const QString &title, const QString &text)> hook);

} // namespace Zuvelo
