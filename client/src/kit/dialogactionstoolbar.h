#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QPushButton;

// A dialog's actions as a row of push buttons that follow their actions.
class DialogActionsToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit DialogActionsToolBar(QWidget *parent = nullptr);
    ~DialogActionsToolBar() override;

    QPushButton *addAction(QAction *action);
    // Pushes the buttons added after it to the far end.
    void addStretch();

    static void syncButton(QPushButton *button, const QAction *action);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
