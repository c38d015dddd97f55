#pragma once

#include "data/records/setting.h"

#include <QComboBox>
#include <QMap>

class QStandardItemModel;

// A combo box whose popup is a check list of keyed entries; the closed box shows the ticked
// texts joined by commas, and currentTextChanged(QString) reports every change of the ticked
// set. The ticked keys can be kept as a comma-separated server-side setting.
class MultiComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit MultiComboBox(QWidget *parent = nullptr);

    // Entries with key 0 or an empty text stand for none and have no check box. With
    // checkSingle, a call that adds exactly one checkable entry ticks it.
    void addItems(const QMap<quint32, QString> &items, bool checkSingle = false);
    void clearSelection();
    void setSelected(quint32 key);
    void setSelected(const QList<quint32> &keys);
    void setSelected(const QStringList &keys);
    QMap<quint32, QString> selectedItems() const;
    QList<quint32> selectedKeys() const;
    QStringList selectedKeyStrings() const;

    void loadSelection(const QByteArray &key, Data::SettingLevels level);
    // The stored list always carries the levels 64 and 128 besides the ticked keys.
    void saveSelection(const QByteArray &key, Data::SettingLevels level);

public slots:
    void emitDataChange();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString selectedText() const;

    QStandardItemModel *m_model;
};

// The four user levels, for choosing which levels may use an action.
class UserLevelComboBox : public MultiComboBox
{
    Q_OBJECT

public:
    explicit UserLevelComboBox(QWidget *parent = nullptr);
};
