#pragma once

// The embeddable editor of a document's diagnoses: the list with its code, kind and
// statistical-type editors, "Eemalda" and "Lisa diagnoos".

#include <QJsonValue>
#include <QWidget>

class DiagnoseListWidgetPrivate;
class DiagnoseListModel;

class DiagnoseListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DiagnoseListWidget(QWidget *parent = nullptr);
    ~DiagnoseListWidget() override;

    void fromJson(const QJsonValue &value);
    QJsonValue toJson() const;
    // Rows without a code count.
    bool isEmpty() const;
    void setReadOnly(bool readOnly);
    // Negative: no limit.
    void setMaximumCount(int count);
    void setColumnHidden(int column, bool hide);

    DiagnoseListModel *model() const;

private:
    DiagnoseListWidgetPrivate *d;
};
