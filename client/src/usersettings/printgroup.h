#pragma once

// One document kind's printing choices on the personal settings window: paper size, the way it
// prints (default printer, printer dialog, a named printer, preview, PDF) and the named printer,
// kept per user under "print/<KIND>", "print/<KIND>custom" and "print/<KIND>size".

#include <QByteArray>
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QComboBox;

class PrintGroup : public QGroupBox
{
    Q_OBJECT

public:
    PrintGroup(const QString &title, const QByteArray &key, const QByteArray &fixedPaperSize,
               const QStringList &printers, QWidget *parent = nullptr);
    ~PrintGroup() override;

    void loadSettings();
    void saveSettings();

    QByteArray key() const { return m_key; }
    QComboBox *paperSizes() const { return m_sizes; }
    QComboBox *printers() const { return m_printers; }
    QButtonGroup *modes() const { return m_modes; }

private:
    QByteArray m_key;
    QComboBox *m_sizes = nullptr;
    QComboBox *m_printers = nullptr;
    QButtonGroup *m_modes = nullptr;
};
