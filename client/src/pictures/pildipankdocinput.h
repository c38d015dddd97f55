#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QGroupBox;
class QLineEdit;

// The national image bank's study data: the ordering and the reporting doctor, each in a
// checkable group; only a checked group is sent and checked.
class PildipankDocInput : public QWidget
{
    Q_OBJECT

public:
    struct Doctor
    {
        QString firstName;
        QString lastName;
        QString code;
    };

    explicit PildipankDocInput(QWidget *parent = nullptr);

    // The faults of the checked groups, in the order of the fields.
    QStringList errors() const;
    std::optional<Doctor> orderer() const;
    std::optional<Doctor> reporter() const;
    void setOrderingDoctor(const std::optional<Doctor> &doctor);
    void setReportingDoctor(const std::optional<Doctor> &doctor);

private:
    struct Group
    {
        QGroupBox *box = nullptr;
        QLineEdit *firstName = nullptr;
        QLineEdit *lastName = nullptr;
        QLineEdit *code = nullptr;
    };
    Group makeGroup(const QString &title, const QString &name);
    static std::optional<Doctor> doctorOf(const Group &group);
    static void setDoctor(const Group &group, const std::optional<Doctor> &doctor);
    static void collectErrors(const Group &group, const QString &role, QStringList &errors);

    Group m_orderer;
    Group m_reporter;
};
