#pragma once

#include <QWidget>

#include <functional>

class CitoContext;
class CitoSignDialog;

namespace Ui {
class CitoOrderDetails;
}

// The header panel of one supplier document: number, date and either the sums with the payment
// date or, for a medicine order, whether it is signed; it signs the order and puts its products
// into the basket again.
class CitoOrderDetailsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CitoOrderDetailsWidget(QWidget *parent = nullptr);
    ~CitoOrderDetailsWidget() override;

    void setContext(CitoContext *context);
    // Shows the cached header of the document; an id not cached leaves the panel as it is.
    void setDocumentId(const QString &id);
    QString documentId() const { return m_documentId; }

    // Runs the signing dialog modally and answers whether it was accepted, or hands it to the
    // hook a test installed (an empty function restores exec).
    static void setSignHook(const std::function<bool(CitoSignDialog *)> &hook);

private slots:
    void on_signButton_clicked();
    void on_basketButton_clicked();

private:
    Ui::CitoOrderDetails *ui;
    CitoContext *m_context = nullptr;
    QString m_documentId;
};
