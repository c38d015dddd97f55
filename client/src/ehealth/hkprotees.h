#pragma once

// The Health Insurance Fund's benefit widget: a piggy bank with what is left of a patient's
// adult dental benefit ("ravi") and dental prosthetics benefit ("prot"). It first reads the
// practice server's record of earlier answers (request 106, kept in the login's table
// HKProtees); a result younger than 30 minutes is used as it is, else one silent live query
// asks the Fund through the query frame. A click opens the list of earlier answers.

#include "data/stream/response.h"

#include <QByteArray>
#include <QFrame>
#include <QSqlTableModel>

#include <functional>

class MispXteeDialog;
class QLabel;
class QTreeView;

class HKProteesModel : public QSqlTableModel
{
    Q_OBJECT

public:
    HKProteesModel(const QByteArray &ssid, QObject *parent);

    // The personal code whose rows the model shows; only a code of eleven digits shows any.
    void setSsid(const QByteArray &ssid);
    QByteArray ssid() const { return m_ssid; }
    // Replaces the cached rows of the model's code with an answer of request 106.
    void setList(const QByteArray &data);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QByteArray m_ssid;
};

class HKProtees : public QFrame
{
    Q_OBJECT

public:
    // How long a result of the Fund counts as fresh.
    static constexpr int FreshSeconds = 1800;

    explicit HKProtees(QWidget *parent);
    ~HKProtees() override;

    void setPatient(const QByteArray &ssid, bool protEntitled, bool autoCheck);
    // Creates the list window when needed and reloads it, showing nothing.
    void loadList();

    // The widget is of use only in an Estonian firm outside the specialty mode. The application
    // sets its own (the wiring check names a missing one); unset, they are read from the first
    // clinic's country and the firm's "Specialtys/enabled".
    static void setSessionFacts(const std::function<bool()> &isEstonian, const std::function<bool()> &specialtiesEnabled);
    // The first of those facts, for the other Fund windows of the firm.
    static bool isEstonianFirm();

    QByteArray ssid() const { return m_ssid; }
    QString summary() const;
    QTreeView *listView() const { return m_view; }
    MispXteeDialog *queryFrame() const { return m_dialog; }

    // Puts a widget into a host's frame; the returned function hands it the insured person
    // (personal code, entitled to the prosthetics benefit), `limits` hears its amounts.
    using Limits = std::function<void(double ravi, double prot, const QByteArray &type)>;
    static std::function<void(const QString &code, bool protEntitled)> placeInto(QFrame *frame, const Limits &limits);
    // Asks the server again for the benefit list of the widget placed in `frame`, once it has a
    // patient: the benefits left may have changed since it last asked.
    static void reloadIn(QFrame *frame);
    // Asks the Fund itself, without a word to the user, for the benefits left to the patient of
    // the widget placed in `frame`: a bill the Fund has just reimbursed used some of them.
    static void recheckIn(QFrame *frame);
    // Who hears the amounts besides the signal (one listener; the last one set).
    void setLimits(const Limits &limits) { m_limits = limits; }

public slots:
    void getList();
    void receivedList(Data::Response resp);
    void checkLimit(bool silent);
    void checkLimit() { checkLimit(false); }
    void receivedResponse(Data::Response resp);
    void showList();

signals:
    void HKlimit(double ravi, double prot, QByteArray raviType);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void makeList();
    void updateLabel();
    void showError(const QString &text);
    void eligible(const QByteArray &ssid, bool protEntitled, bool autoCheck, bool adult);

    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
    QByteArray m_ssid;
    QTreeView *m_view = nullptr;
    HKProteesModel *m_model = nullptr;
    bool m_protEntitled = false;
    bool m_autoCheck = false;
    bool m_silent = false;
    // The patient is an adult with the firm's dental benefit.
    bool m_adultDental = false;
    MispXteeDialog *m_dialog = nullptr;
    // Remaining amounts in cents; -1: no value.
    qint64 m_ravi = -1;
    qint64 m_prot = -1;
    QByteArray m_raviType;
    Limits m_limits;
    // Bumped by every setPatient, so that a late patient record of an earlier call is dropped.
    int m_request = 0;
};
