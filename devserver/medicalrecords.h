#pragma once

// The stand-in's national medical-record service, behind request 215: referrals of six kinds
// with their statuses and list filters, answers, the register of medical resources with their
// doctors, clinical documents made from the stored records, e-consultation image sessions.
// Also the referral service catalogues (216-218, 234, JSON arrays) and the DICOM preview (223).
// Referrals, answers and resources are kept in the server's store (the demo ones go into a new
// store once); an image session lives only as long as the upload it serves.

#include <QDate>
#include <QDataStream>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "devserver/storedrecords.h"

class DevServer;

class MedicalRecords : public QObject
{
    Q_OBJECT

public:
    // How every call of the service is answered while set (tests switch it).
    enum Failure {
        NoFailure,
        NotFoundWithBody,   // 404 with a JSON error object
        ServerErrorEmpty,   // 500 with an empty body
        WrongSuccessStatus, // 200 where 201 is due, 201 where 200 is
    };

    // The server's own, made on first use with its demo records.
    static MedicalRecords *of(DevServer &server);

    Failure failure = NoFailure;
    // Calls named "METHOD /endpoint" get no answer while listed (a service that never answers).
    QStringList held;
    // The n-th image upload from now (1 the next one) is refused with 500; 0 refuses none.
    int failingUpload = 0;
    // The deletion of a referral is refused with 500 (a failed roll-back).
    bool failingReferralDeletion = false;
    // The image sessions closed so far, in order.
    QStringList closedSessions;
    // Named by the documents' xml-stylesheet instruction.
    QString styleSheetUrl = QStringLiteral("https://localhost/xsl/cda.xsl");

    struct Answer
    {
        int status = 200;
        QByteArray body;
    };
    // One call of the service: method, endpoint, body; the user's health-worker code and name.
    Answer call(const QString &method, const QString &endpoint, const QByteArray &body, const QJsonObject &author);
    Answer uploadImage(const QString &sessionId, const QByteArray &file);

    struct Referral
    {
        QString extension;
        int kind = 0; // 1 e-consultation ... 6 procedure
        QJsonObject body;
        QString status;
        QDate submitted;
        QJsonObject author;
    };
    struct ReferralAnswer
    {
        QString extension;
        QString referral;
        QJsonObject body;
        QDateTime submitted;
        QJsonObject author;
    };
    // A titled part of a document's body; parts without a text are left out.
    struct Section
    {
        QString title;
        QString text;
    };
    struct Resource
    {
        QString extension;
        QString name;
        QJsonObject service;
        QJsonObject organization;
        QJsonArray doctors;
    };
    struct ImageSession
    {
        QString studyName;
        QList<QByteArray> images;
    };

    // In the order they were made.
    QList<Referral> referrals() const { return m_referrals.values(); }
    QList<ReferralAnswer> answers() const { return m_answers.values(); }
    QList<Resource> resources() const { return m_resources.values(); }
    // Stores the record in place of the one with its extension, else after the others.
    void putReferral(const Referral &referral);
    void putAnswer(const ReferralAnswer &answer);
    void putResource(const Resource &resource);
    // Open upload sessions by id: a client that reconnects opens a new one.
    QHash<QString, ImageSession> sessions;

    // Entries added to a catalogue (by request type) after the demo ones.
    QHash<int, QJsonArray> extraCatalogueEntries;
    // The orthodontic e-consultation with pictures in the catalogue; providers (one registered
    // twice) and their doctors for the services of the demo catalogues, as the referral window
    // looks them up; the demo e-consultations also addressed to the demo practice ("12345678").
    void addReferralDemo();

    static const QString ReferralRoot;
    static const QString AnswerRoot;
    static const QString ResourceRoot;

private:
    explicit MedicalRecords(DevServer &server);
    void seedDemoRecords();
    Answer route(const QString &method, const QString &endpoint, const QJsonObject &body, const QJsonObject &author);
    QJsonObject listed(const Referral &referral) const;
    QByteArray document(const QString &root, const QString &extension, const QJsonObject &patient, const QString &title,
                        const QJsonObject &author, const QList<Section> &sections) const;
    QString nextExtension() { return QString::number(m_next.take()); }

    DevServer &m_server;
    bool m_newStore = false;
    StoredCounter m_next;
    StoredMap<int, Referral> m_referrals;
    StoredMap<int, ReferralAnswer> m_answers;
    StoredMap<int, Resource> m_resources;
};

QDataStream &operator<<(QDataStream &stream, const MedicalRecords::Referral &referral);
QDataStream &operator>>(QDataStream &stream, MedicalRecords::Referral &referral);
QDataStream &operator<<(QDataStream &stream, const MedicalRecords::ReferralAnswer &answer);
QDataStream &operator>>(QDataStream &stream, MedicalRecords::ReferralAnswer &answer);
QDataStream &operator<<(QDataStream &stream, const MedicalRecords::Resource &resource);
QDataStream &operator>>(QDataStream &stream, MedicalRecords::Resource &resource);

void installMedicalRecords(DevServer &server);
// The preview of a DICOM file's first frame (the file's window, else its min-max); a null
// image when the file cannot be read.
QImage renderDicom(const QByteArray &file);
