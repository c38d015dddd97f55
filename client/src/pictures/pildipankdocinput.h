#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QGroupBox;
class QLineEdit;

// One participant of a study sent to the national image bank.
struct PildipankDoctor
{
    QString firstName;
    QString lastName;
    QString code;
};

// Appends the participant's faults to `errors`; `role` ("tellija", "vastaja") names it in the
// texts. The trimmed texts are checked; a code is one capital letter and five digits.
void validatePildipankDoctor(QStringList &errors, const PildipankDoctor &doctor, const QString &role);

// The national image bank's study data: the ordering and the reporting doctor, each in a
// checkable group; only a checked group is sent and checked.
class PildipankDocInput : public QWidget
{
    Q_OBJECT

public:
    explicit PildipankDocInput(QWidget *parent = nullptr);

    // The faults of the checked groups: the orderer's first, then the reporter's.
    QStringList validate() const;
    // Empty while the group is unchecked; else its three texts, trimmed.
    std::optional<PildipankDoctor> orderer() const;
    std::optional<PildipankDoctor> reporter() const;
    // A present value checks the group and fills it as given; an empty one unchecks and clears it.
    void setOrderer(const std::optional<PildipankDoctor> &doctor);
    void setReporter(const std::optional<PildipankDoctor> &doctor);

private:
    struct Group
    {
        QGroupBox *box = nullptr;
        QLineEdit *firstName = nullptr;
        QLineEdit *lastName = nullptr;
        QLineEdit *code = nullptr;
    };
    Group makeGroup(const QString &title, const QString &name, int firstLabel);
    static std::optional<PildipankDoctor> doctorOf(const Group &group);
    static void setDoctor(const Group &group, const std::optional<PildipankDoctor> &doctor);

    Group m_orderer;
    Group m_reporter;
};
