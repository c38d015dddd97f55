#pragma once

#include <QPointer>
#include <QWidget>

class CitoContext;
class CitoPickOrderItemsModel;

namespace Ui {
class MaterialsOrderDetailsTab;
}

// One supplier document in the ordering window: its lines, and beside them the document's
// header panel or, while a line is selected, that line's product.
class MaterialsOrderDetailsTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MaterialsOrderDetailsTabWidget(QWidget *parent = nullptr);
    ~MaterialsOrderDetailsTabWidget() override;

    void setContext(CitoContext *context);
    void showDocument(const QString &id);
    QString documentId() const { return m_documentId; }
    CitoPickOrderItemsModel *model() const { return m_model; }

public slots:
    void showCurrentProductDetails();

private slots:
    void on_productDetails_visibilityChanged(bool visible);

private:
    Ui::MaterialsOrderDetailsTab *ui;
    CitoContext *m_context = nullptr;
    QString m_documentId;
    CitoPickOrderItemsModel *m_model = nullptr;
};
