#pragma once

// The base of every printout. The print manager makes one printout per request, sets its page up
// (setupPage) and calls printData or printWidget; the printout begins and ends its painter on
// the printer it is given. Two families of helpers draw: the scene helpers add items to the page
// scene, which is rendered when the page is full or finished (so a block can still be taken back
// and moved to the next page); the painter helpers draw straight onto the printer.
//
// Every coordinate is in the printer's device pixels; the manager makes its printers at screen
// resolution and m_scale turns screen pixels into device pixels.

#include <QFont>
#include <QGraphicsScene>
#include <QObject>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

class QFontMetrics;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QGraphicsTextItem;
class QPrinter;

class PrintInterface : public QObject
{
    Q_OBJECT

public:
    PrintInterface();
    ~PrintInterface() override;

    // Prints a widget's content (lists, text edits); nothing by default.
    virtual void printWidget(QPrinter *printer, const QVariant &data, QWidget *widget);
    // Prints from data; nothing by default.
    virtual void printData(QPrinter *printer, const QVariant &data);

    // The paper, fonts and margins from the user's "print/<form>size"; called by the manager
    // before every print operation.
    void setupPage(QPrinter *printer, const QByteArray &form);
    // The margins and the first line of a page; called by each printout as it starts.
    void initPage(QPrinter *printer);

    int lineOffset(int lines = 1) const;
    // Moves down, starting a new page when the lines do not fit (inside a block only marks the
    // overflow).
    void nextLine(int lines = 1);
    // Moves down without ever breaking the page.
    void skipLines(int lines = 1);
    // Renders the scene onto the page and empties it; newPage starts the next page. Inside a
    // keep-together block it only marks the overflow and returns m_y.
    int flushPage(QGraphicsScene *scene, bool newPage);

    // Keep-together blocks: lay the block out between beginBlock and endBlock; when endBlock is
    // true, retakeBlock moves what was laid out since beginBlock to a new page and answers
    // whether the caller has to lay the block out again there.
    void beginBlock();
    bool endBlock();
    bool retakeBlock();

    // Scene helpers; positions are relative to m_left and m_y.
    QGraphicsSimpleTextItem *addText(const QString &text, int x, const QFont &font, bool keepInside = false);
    QGraphicsSimpleTextItem *addText(const QString &text, int x, bool keepInside = false);
    void addTextBlock(const QString &text, int x, int dy, int width, int alignment = Qt::AlignLeft);
    QGraphicsTextItem *addRightText(const QString &text, int x, const QFont &font, int dy = 0);
    QGraphicsLineItem *addLine(int dy = 0);
    // The clinic's logo within 160 x 120 (wide: 200 x 80) screen pixels at the top left; its
    // height, 0 when the clinic has none.
    int addLogo(quint16 clinicId);
    int addWideLogo(quint16 clinicId);

    // Painter helpers: text with its baseline at m_y from m_left + x.
    void drawText(const QString &text, int x);
    void drawText(int value, int x);
    void drawText(double value, int x);
    void drawText(const char *text, int x);
    // The bytes up to the first zero byte, as UTF-8.
    void drawText(const QByteArray &text, int x);
    // A rule across the text area; then one line down, or 4 screen pixels without advance.
    void drawRule(bool advance);

    // The logo the documents of a clinic carry (0: the session's clinic); null when none.
    static QPixmap clinicLogo(quint16 clinicId);
    // The paper of a form: "A5", "Letter", "Kassa" (80 x 297 mm receipt paper), else A4.
    static QPageSize pageSizeFor(const QByteArray &form);
    static QPageSize receiptPaper();

    QString documentName() const { return m_documentName; }
    void setDocumentName(const QString &name) { m_documentName = name; }

    // Byte strings of records print as UTF-8 up to their first zero byte.
    static QString utf8Text(const QByteArray &bytes);

    QPrinter *m_printer = nullptr;
    QPainter m_painter;
    bool m_hasLogo = false;
    int m_lineHeight = 0;
    int m_y = 0;
    int m_pageHeight = 0;
    int m_left = 0;
    // A width: the page rectangle's right less its left less 49.
    int m_right = 0;
    int m_fontSize = 0;
    QFont m_font;
    QFont m_boldFont;
    QFont m_titleFont;
    QGraphicsScene m_scene;
    QFontMetrics *m_metrics = nullptr;
    double m_scale = 1.0;
    int m_savedY = 0;
    int m_savedPageCount = 0;
    bool m_paging = true;
    bool m_overflow = false;
    int m_pageCount = 0;
    QString m_documentName;

protected:
    QRect pageRect() const;
    void measure(const QFont &font);

private:
    int placeLogo(quint16 clinicId, int width, int height);
};
