#pragma once

// The choice of what a treatment-card printout holds and in which language; the last choices are
// remembered per user.

#include <QHash>
#include <QMessageBox>
#include <QVariantMap>

class QButtonGroup;
class QComboBox;
class QGridLayout;

class ToothPrintDialog : public QMessageBox
{
    Q_OBJECT

public:
    explicit ToothPrintDialog(bool showTeeth, QWidget *parent = nullptr);
    ~ToothPrintDialog() override;

    void addOption(const QString &text, int id);
    void setAnamnesis(const QString &text);
    void setVisits(const QStringList &visits);
    bool isChecked(int id) const;
    QString print();

    QComboBox *languageCombo() const { return m_languageCombo; }
    QComboBox *visitCombo() const { return m_visitCombo; }
    QButtonGroup *options() const { return m_group; }

    // The printout's type and the stored choice's key of each section.
    static const int kPrintType = 9;
    static QString settingKey(int id);

    QVariantMap m_data;

public slots:
    void languageChanged(int index);

private:
    QCheckBox *newCheckBox(const QString &text, int id);

    QButtonGroup *m_group;
    QGridLayout *m_grid;
    int m_rows = 0;
    QHash<int, bool> m_stored;
    QComboBox *m_visitCombo = nullptr;
    QComboBox *m_languageCombo = nullptr;
    QString m_anamnesis;
};
