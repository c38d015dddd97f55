#pragma once

#include <QScopedPointer>
#include <QTimer>
#include <QWidget>

namespace Ui {
class LoadingOverlay;
}

// A semi-transparent layer over its parent widget that keeps clicks from the widgets beneath
// it; it can be shown after a delay, so that quick waits never flash it.
class Overlay : public QWidget
{
    Q_OBJECT

public:
    // The parent is required: the layer covers it, 1 pixel inside its edges.
    explicit Overlay(QWidget *parent);
    ~Overlay() override;

    void setColor(const QColor &color);
    // Shows the layer after msec unless it is hidden or shown before; nothing when visible.
    void showDelayed(int msec);

public slots:
    // Also cancels a pending delayed show.
    void hide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

protected:
    // 1 pixel inside the parent's edges.
    void place();

private:
    QTimer m_showTimer;
};

// The busy layer of a window that waits: a title, an optional subtitle and an optional cancel
// button.
class LoadingOverlay : public Overlay
{
    Q_OBJECT

public:
    explicit LoadingOverlay(QWidget *parent);
    ~LoadingOverlay() override;

    QString title() const;
    // Both paint a shown layer's new text at once, so the text is seen even when the caller
    // then keeps the GUI thread busy.
    void setTitle(const QString &title);
    void setSubTitle(const QString &subTitle);
    QString subTitle() const;
    // An empty text keeps the button's current text.
    void setCancelVisible(bool visible, const QString &text = QString());

public slots:
    // Shows the layer and repaints the covered widget at once.
    void show();
    void on_buttonCancel_clicked();

signals:
    void cancelled();

private:
    QScopedPointer<Ui::LoadingOverlay> ui;
};

// Lets nested waits share one busy layer: each push shows its title, each pop returns to the
// previous one, and the last pop hides the layer.
class LoadingOverlayStacker : public QObject
{
public:
    // The overlay is not owned; it is hidden at once.
    LoadingOverlayStacker(LoadingOverlay *overlay, QObject *parent = nullptr);
    ~LoadingOverlayStacker() override;

    void push(const QString &title, const QString &subTitle = QString());
    // A pop without a push is ignored.
    void pop();

private:
    void showTop();

    struct Private;
    QScopedPointer<Private> d;
};
