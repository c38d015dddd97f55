#include "client/src/app/linkstatebar.h"
#include "client/src/link/linktexts.h"

LinkStateBar::LinkStateBar(QWidget *parent) : QLabel(parent), m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("linkStateBar"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("#linkStateBar { background: rgb(255, 222, 117); color: rgb(90, 40, 0); "
                                 "border: 1px solid rgb(200, 120, 0); padding: 6px; font-weight: bold; }"));
    hide();
}

void LinkStateBar::showLinkState(int state)
{
    if (state == 1) {
        m_lostAt = QDateTime();
        hide();
        emit changed();
        return;
    }
    if (state != 0 && state != 2)
        return;
    // Connecting is reported at start too, before anything was lost.
    if (state == 0 && !m_lostAt.isValid())
        return;
    // Every retry reports the loss again; the first one is when it happened.
    if (!m_lostAt.isValid())
        m_lostAt = m_clock();
    QString text = LinkTexts::linkDown()
                       .replace(QLatin1Char('\n'), QLatin1Char(' '));
    text += QLatin1Char(' ') + tr("Katkes kell %1.").arg(m_lostAt.toString(QStringLiteral("HH:mm:ss")));
    if (state == 0)
        text += QLatin1Char(' ') + tr("Loon ühendust serveriga…");
    setText(text);
    show();
    emit changed();
}

void LinkStateBar::follow(const LinkStateBar &other)
{
    m_lostAt = other.m_lostAt;
    setText(other.text());
    // The other bar's own window may be hidden: the state is whether a loss is known.
    setVisible(m_lostAt.isValid());
    emit changed();
}
