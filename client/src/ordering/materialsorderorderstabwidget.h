#pragma once

#include "client/src/kit/urlhandler.h"
#include "data/supplier/citorecords.h"

#include <QWidget>

class BadgesViewDelegate;
class CitoContext;
class CitoPickOrdersModel;
class LoadingOverlay;

namespace Ui {
class MaterialsOrderOrdersTab;
}

// The orders tab of the ordering window: the clinic's supplier documents of a period, a click
// that asks for a document's lines, and the badges that open a document's stored PDF or signed
// container; every other link (signing, the supplier's own PDFs) goes on to the window.
class MaterialsOrderOrdersTabWidget : public QWidget, public UrlHandler
{
    Q_OBJECT

public:
    explicit MaterialsOrderOrdersTabWidget(CitoContext *context, QWidget *parent = nullptr);
    ~MaterialsOrderOrdersTabWidget() override;

    CitoPickOrdersModel *model() const { return m_model; }
    LoadingOverlay *overlay() const { return m_overlay; }

    // The per-login folder the opened documents are written to; prepared on first use when the
    // application set none.
    static void setTemporaryFolder(const QString &folder);
    static QString temporaryFolder();

    bool handleUrl(const QUrl &url) override;

public slots:
    void reload();
    void updateFilters();
    void showDay(const QDate &date);
    bool showDocumentPdfContent(const Data::Cito::DocumentHeader &header);
    bool showDocumentBdocContent(const Data::Cito::DocumentHeader &header);

signals:
    void orderDetailsRequested(const QString &id);

private slots:
    void on_dateFrom_dateChanged(const QDate &date);
    void on_dateTo_dateChanged(const QDate &date);
    void on_orders_clicked(const QModelIndex &index);
    void on_dateLastMonth_linkActivated();
    void on_dateCurrentMonth_linkActivated();
    void on_dateToday_linkActivated();

private:
    void setDates(const QDate &from, const QDate &to);
    void openDocument(const QString &id, const QString &subTitle, bool bdoc);
    bool openContent(const QByteArray &content, const QString &suffix);

    Ui::MaterialsOrderOrdersTab *ui;
    CitoContext *m_context;
    CitoPickOrdersModel *m_model;
    BadgesViewDelegate *m_badgesDelegate;
    LoadingOverlay *m_overlay;
};
