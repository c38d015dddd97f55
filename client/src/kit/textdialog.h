#pragma once

#include <QDialog>
#include <QScopedPointer>

namespace Ui {
class Text;
}

// Shows a long text to read; markup is rendered, other text is shown as it is.
class TextDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TextDialog(const QString &text, QWidget *parent = nullptr);
    ~TextDialog() override;

private:
    QScopedPointer<Ui::Text> ui;
};
