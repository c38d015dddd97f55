// The manager's window and the money files: the session's specialty mode, the doctors'
// online-booking rules, the document templates' editor and the import mapping.

#include "client/src/app/wiring.h"

#include "client/src/app/application.h"
#include "client/src/booking/manageronlinebookingsettings.h"
#include "client/src/manager/importexportsettingswidget.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/payors/importexportwindow.h"
#include "client/src/tooth/documentdialog.h"

namespace Install {

void manager(Application &)
{
    ManagerDialog::setSpecialtiesEnabled([] { return Application::instance() && Application::instance()->specialtiesEnabled(); });
    ImportExportWindow::setMappingOpener(&ImportExportSettingsWidget::openDialog);
    // The manager's weekly page: the chosen doctor's online-booking rules beside it.
    ManagerDialog::setOnlineBookingFactory([](int kind, QWidget *parent) -> ManagerOnlineBookingPanel * {
        return new ManagerOnlineBookingSettings(kind, parent);
    });
    ManagerDialog::setTemplateEditor([](QAbstractItemView *view, QWidget *parent) {
        auto *editor = new DocumentDialog(view, parent);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->exec();
    });
}

} // namespace Install
