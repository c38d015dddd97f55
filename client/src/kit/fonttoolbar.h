#pragma once

// The font of a list or text as the user wants it: family, size, bold, italic, underline and
// colour, chosen on a floating tool bar just above this widget. Every change is announced; the
// owner applies the font (or the style sheet of the colour) and keeps it if it wants.

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QToolBar;

class fontToolbar : public QWidget
{
    Q_OBJECT

public:
    fontToolbar(QWidget *parent, QFont font);
    ~fontToolbar() override;

    // Read when the tool bar is built (the first show or toggle); later changes do nothing.
    bool showColor = true;
    bool showBold = true;
    bool showItalic = true;
    bool showUnderline = true;

    bool isToolbarVisible() const;
    QFont font() const { return m_font; }
    QColor color() const { return m_color; }
    QString styleSheetText() const { return m_styleSheet; }
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *boldAction() const { return m_bold; }
    QAction *italicAction() const { return m_italic; }
    QAction *underlineAction() const { return m_underline; }
    QAction *colorAction() const { return m_colorAction; }
    QComboBox *sizeBox() const { return m_sizes; }
    QComboBox *familyBox() const { return m_families; }

    // The colour question; tests answer it instead of the colour dialog.
    using ColorQuestion = std::function<QColor(QWidget *parent, const QColor &start)>;
    static void setColorQuestion(const ColorQuestion &question);

signals:
    void fontChanged(QFont font);
    void styleSheetChanged(QString styleSheet);
    void toolbarClosed();

public slots:
    void showToolbar(bool show);
    void toggleToolbar();
    void textToBold();
    void textToItalic();
    void textToUnderline();
    void textToFont(QString fontFamily);
    void textToSize(QString size);
    void textToColor();

private:
    void buildToolbar();

    QFont m_font;
    QColor m_color;
    QString m_styleSheet;
    QToolBar *m_toolbar = nullptr;
    QAction *m_bold = nullptr;
    QAction *m_italic = nullptr;
    QAction *m_underline = nullptr;
    QAction *m_colorAction = nullptr;
    QComboBox *m_sizes = nullptr;
    QComboBox *m_families = nullptr;
};
