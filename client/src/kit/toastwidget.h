#pragma once

#include <QScopedPointer>
#include <QWidget>

// A small rounded notice at the top centre of its parent, 15 pixels below the top edge (or in
// its bottom right corner, 15 pixels in), that hides and deletes itself after its time.
class ToastWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ToastWidget(QWidget *parent = nullptr);
    ~ToastWidget() override;

    // Shown as plain text.
    void setText(const QString &text);
    void hideAfter(int msec);
    // Qt::AlignBottom | Qt::AlignRight: in the corner, where it covers no heading of the parent.
    void setPlacement(Qt::Alignment placement);

    // A toast on the parent that goes away after msec.
    static ToastWidget *showMessage(QWidget *parent, const QString &text, int msec);

signals:
    void action();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void place();

    struct Private;
    QScopedPointer<Private> d;
};
