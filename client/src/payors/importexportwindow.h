#pragma once

// "Import/Eksport": the files a clinic swaps with its accounting and another practice system.
// Price lists, a receipts file and bank statements come in; bills, bill rows, payments, clients
// and visits of a period go out as the server's export scripts make them.

#include "client/src/kit/hooktable.h"
#include "data/stream/response.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class ImportExportWidget;
}
class QButtonGroup;
class QLabel;

class ImportExportWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ImportExportWindow(QWidget *parent = nullptr);
    ~ImportExportWindow() override;

    // Whether every reader of the last import run went through.
    bool lastRunSucceeded() const { return m_lastRunSucceeded; }

    // The other system's visit codes as this system's visit type (the export code mapping).
    static quint8 mappedVisitType(quint8 type, quint8 subType);

    // The export-code mapping ("Projekti/toote koodid") is the manager's window; the application
    // installs its opener. Without one the mapping buttons stay off.
    using MappingOpener = std::function<void(QWidget *parent)>;
    static void setMappingOpener(const MappingOpener &opener);
    static bool canOpenMapping();
    static void openMapping(QWidget *parent);

public slots:
    void exportFiles();
    void getExportOptions(Data::Response resp);
    void buttonClicked(int id);
    void importFiles();
    void parseProducts();
    void parseServices();
    void parseServiceProduct();
    void parsePayments();
    void parse20022();
    void button20022Clicked(int id);
    void on_editProjectCodes_clicked();

private:
    std::unique_ptr<Ui::ImportExportWidget> ui;
    QButtonGroup *m_buttons = nullptr;
    QButtonGroup *m_statementButtons = nullptr;
    QLabel *m_waitLabel = nullptr;
    bool m_readerFailed = false;
    bool m_lastRunSucceeded = false;
};
