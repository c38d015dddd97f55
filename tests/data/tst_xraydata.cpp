// X-ray data for the image-transfer program, and radiology devices.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/xraydata.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;
using namespace StreamBytes;

namespace {
using RecordTest::parseObject;

// Password and certificate stay unset here. Neither of them survives the stream, so withSecrets()
// adds them only for the tests that look for them.
User sampleXrayUser()
{
    User user;
    user.setId(12);
    user.setUserName(QStringLiteral("juri"));
    user.setFirstName(QStringLiteral("Jüri"));
    user.setLastName(QStringLiteral("Hammas"));
    return user;
}

// The members get values that differ from their defaults, so a field lost or swapped on the way
// out or back shows up when the copy is compared with the sample.
XrayData sampleXray()
{
    XrayData xray;
    xray.m_path = QStringLiteral("/pildid/röntgen 1.dcm");
    Patient patient;
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    xray.m_patient = patient;
    xray.m_appoint = Appoint(77, QDate(2024, 3, 5), patient, 12);
    xray.m_clinic.setId(3);
    xray.m_clinic.setName(QStringLiteral("Hambaravi OÜ"));
    xray.m_user = sampleXrayUser();
    // The length is passed because the data holds a zero byte. Without the 6, the constructor
    // would stop at that zero and keep only the first four bytes.
    xray.m_image = QByteArray("\x89PNG\0\x01", 6);
    xray.m_imageData.setId(9);
    xray.m_imageData.setShortDesc(QStringLiteral("Pano"));
    xray.m_imageData.setTypeId(2);
    // The 250 milliseconds make the JSON comparison stricter: a time stamp written in whole
    // seconds would come back as a different moment.
    xray.m_dateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250));
    return xray;
}

XrayData withSecrets()
{
    XrayData xray = sampleXray();
    xray.m_user.setUserPwd(QByteArrayLiteral("0cc175b9c0f1b6a831c399e269772661"));
    xray.m_user.setCert(QByteArrayLiteral("CERTIFICATE-BYTES"));
    return xray;
}

// Two procedure codes are set, so that the stream and JSON tests see a list with a count and an
// order to keep.
RadiologyDevice sampleDevice()
{
    RadiologyDevice device;
    device.setClinicId(3);
    device.setRoomId(QStringLiteral("R2"));
    device.setDeviceId(QStringLiteral("P"));
    device.setDeviceName(QStringLiteral("Panoraam"));
    device.setProcedureCodes({QStringLiteral("7910"), QStringLiteral("7911")});
    return device;
}
} // namespace

class TestXrayData : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. deviceRoundTrips() streams a QVariant that holds a device
    // list, which works only when the type and its stream operators are registered.
    void initTestCase() { registerTypes(); }

    void xrayRoundTrips()
    {
        const XrayData xray = sampleXray();
        XrayData back;
        // The record goes through real JSON text, not only through a QJsonObject, so the non-ASCII
        // names and the image bytes have to survive the encoding as well.
        QVERIFY(back.fromJson(QJsonDocument::fromJson(xray.toJsonBytes()).object()));
        QCOMPARE(back, xray);

        XrayData streamedBack = streamRoundTrip(xray);
        // The stream carries no time stamp, so a fresh record comes back with a null one. It is
        // copied over by hand so that the next comparison can judge the remaining members.
        QVERIFY(streamedBack.m_dateTime.isNull());
        streamedBack.m_dateTime = xray.m_dateTime;
        QCOMPARE(streamedBack, xray);
        QCOMPARE(xray.title(), QStringLiteral("class Data::XrayData"));
    }

    // The visit leads, then the path; the time stamp has no place.
    void xrayStreamOrder()
    {
        const XrayData xray = sampleXray();
        // The expected bytes are joined by hand from the separately streamed parts. Two members
        // that change places would still round-trip, but they would fail here.
        QByteArray expected = streamed(xray.m_appoint) + text(xray.m_path) + streamed(xray.m_clinic);
        expected += streamed(xray.m_patient) + streamed(xray.m_user) + bytes(xray.m_image);
        expected += streamed(xray.m_imageData);
        QCOMPARE(streamed(xray).toHex(), expected.toHex());

        XrayData loaded;
        // The target starts with a time of its own, which shows that loading leaves the member as
        // it was and does not clear it.
        loaded.m_dateTime = QDateTime(QDate(2020, 1, 1), QTime(1, 2, 3));
        QCOMPARE(load(streamed(xray), loaded), QDataStream::Ok);
        QCOMPARE(loaded.m_dateTime, QDateTime(QDate(2020, 1, 1), QTime(1, 2, 3)));
        QCOMPARE(loaded.m_path, xray.m_path);
    }

    void imageAsBase64Text()
    {
        XrayData xray;
        xray.m_image = QByteArrayLiteral("abc");
        QJsonObject json = xray.toJson().toObject();
        QCOMPARE(json.value(QLatin1String("m_image")), QJsonValue(QStringLiteral("YWJj")));
        XrayData back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back.m_image, QByteArrayLiteral("abc"));

        // An exclamation mark is outside the base64 alphabet, so this text makes the read fail. A
        // JSON null, tried next, is accepted and means an empty image.
        json.insert(QLatin1String("m_image"), QStringLiteral("!!!!"));
        QVERIFY(!back.fromJson(json));
        json.insert(QLatin1String("m_image"), QJsonValue::Null);
        QVERIFY(back.fromJson(json));
        QVERIFY(back.m_image.isEmpty());
    }

    // A false result does not mean an untouched record: the missing key is reported, yet the other
    // members are still read. A caller that ignores the result gets a record without a time.
    void missingTimeStampFailsButReadsTheRest()
    {
        QJsonObject json = sampleXray().toJson().toObject();
        json.remove(QLatin1String("m_dateTime"));
        XrayData xray;
        QVERIFY(!xray.fromJson(json));
        QVERIFY(xray.m_dateTime.isNull());
        QCOMPARE(xray.m_path, sampleXray().m_path);
        QCOMPARE(xray.m_image, sampleXray().m_image);
        QCOMPARE(xray.m_imageData, sampleXray().m_imageData);
        QCOMPARE(xray.m_user, sampleXray().m_user);
    }

    // The record goes to another program: the user's credentials never go with it.
    void userSecretsStayHome_data()
    {
        QTest::addColumn<int>("flags");
        QTest::newRow("plain") << int(PlainJson);
        QTest::newRow("typed") << int(TypedJson);
        QTest::newRow("full typed") << int(FullTypedJson);
    }

    void userSecretsStayHome()
    {
        QFETCH(int, flags);
        const XrayData xray = withSecrets();
        const QJsonObject user = xray.toJson(flags).toObject().value(QLatin1String("m_user")).toObject();
        // A secret may be absent in two ways, as a null value or as a missing key, and both are
        // accepted.
        QVERIFY(user.value(QLatin1String("userPwd")).isNull() || user.value(QLatin1String("userPwd")).isUndefined());
        QVERIFY(user.value(QLatin1String("cert")).isNull() || user.value(QLatin1String("cert")).isUndefined());
        // Guards the two checks above. If m_user were missing altogether, its secrets would be
        // undefined too and those checks would pass for nothing.
        QCOMPARE(user.value(QLatin1String("userName")), QJsonValue(QStringLiteral("juri")));
        // The text of the whole record is searched, so a secret that slipped into another member
        // would be found as well.
        const QByteArray text = QJsonDocument(xray.toJson(flags).toObject()).toJson();
        for (const QByteArray &secret : {QByteArrayLiteral("0cc175"), QByteArrayLiteral("CERTIF")}) {
            QVERIFY(!text.contains(secret));
            // Byte arrays may be written as base64, as the image is. The searched prefixes are six
            // bytes long, a multiple of three, so their base64 is eight characters without padding
            // and matches the start of the encoded whole.
            QVERIFY(!text.contains(secret.toBase64()));
        }
    }

    void userSecretsStayOffTheStream()
    {
        const XrayData xray = withSecrets();
        const QByteArray wire = streamed(xray);
        QVERIFY(!wire.contains("0cc175b9"));
        QVERIFY(!wire.contains("CERTIFICATE"));
        // Reading the bytes back shows the receiver's side: both credentials are empty while the
        // user name has arrived, so the user itself was not dropped.
        const XrayData back = fromStream<XrayData>(wire);
        QVERIFY(back.m_user.userPwd().isEmpty());
        QVERIFY(back.m_user.cert().isEmpty());
        QCOMPARE(back.m_user.userName(), QStringLiteral("juri"));
        // The holder's own record keeps them.
        QCOMPARE(xray.m_user.cert(), QByteArrayLiteral("CERTIFICATE-BYTES"));
    }

    void deviceRoundTrips()
    {
        const RadiologyDevice device = sampleDevice();
        RadiologyDevice back;
        QVERIFY(back.fromJson(device.toJson()));
        QCOMPARE(back, device);
        QCOMPARE(streamRoundTrip(device), device);

        // The default device beside the filled one checks that empty texts and an empty code list
        // keep their place in a list.
        const RadiologyDeviceList list{device, RadiologyDevice()};
        RadiologyDeviceList listBack;
        QVERIFY(listBack.fromJson(list.toJson()));
        QCOMPARE(listBack, list);
        QCOMPARE(fromStream<QVariant>(streamed(QVariant::fromValue(list))).value<RadiologyDeviceList>(), list);
    }

    void deviceStreamBytes()
    {
        // The clinic number comes first, then room, device and name, then the number of codes and
        // the codes themselves. An empty device list is just its count, zero.
        QByteArray expected = u32(3) + text(QStringLiteral("R2")) + text(QStringLiteral("P"));
        expected += text(QStringLiteral("Panoraam"));
        expected += u32(2) + text(QStringLiteral("7910")) + text(QStringLiteral("7911"));
        QCOMPARE(streamed(sampleDevice()).toHex(), expected.toHex());
        QCOMPARE(streamed(RadiologyDeviceList()).toHex(), u32(0).toHex());
    }

    void defaultDeviceJsonHasNoNulls()
    {
        const QJsonObject json = RadiologyDevice().toJson().toObject();
        QCOMPARE(json.value(QLatin1String("clinicId")), QJsonValue(0));
        // The comparison includes the JSON type, so a null or a missing key would fail where an
        // empty string is expected.
        for (const char *key : {"roomId", "deviceId", "deviceName"})
            QCOMPARE(json.value(QLatin1String(key)), QJsonValue(QString(QLatin1String(""))));
        QCOMPARE(json.value(QLatin1String("procedureCodes")), QJsonValue(QJsonArray()));
    }

    // The number 5 is no text, so the read reports failure, but its place is kept as a null
    // string. The list still has two entries and the later codes do not move up.
    void deviceCodesKeepFailedElements()
    {
        RadiologyDevice device;
        QVERIFY(!device.fromJson(parseObject(R"({"clinicId": 1, "roomId": "R", "deviceId": "D", "deviceName": "N",
                                           "procedureCodes": ["7910", 5]})")));
        QCOMPARE(device.procedureCodes().size(), 2);
        QCOMPARE(device.procedureCodes().at(0), QStringLiteral("7910"));
        QVERIFY(device.procedureCodes().at(1).isNull());
        QCOMPARE(device.deviceName(), QStringLiteral("N"));
    }

    // The first device lacks its deviceName, which fails the whole read, yet both devices are kept
    // with what could be read.
    void deviceListKeepsFailedDevices()
    {
        RadiologyDeviceList list;
        QVERIFY(!list.fromJson(parseObject(R"({"v": [
            {"clinicId": 1, "roomId": "R1", "deviceId": "D", "procedureCodes": []},
            {"clinicId": 2, "roomId": "R2", "deviceId": "D", "deviceName": "N", "procedureCodes": []}]})")
                                   .value(QLatin1String("v"))));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).roomId(), QStringLiteral("R1"));
        // An object where an array is expected is refused before the list is touched, so the two
        // devices of the previous read are still there.
        QVERIFY(!list.fromJson(QJsonObject()));
        QCOMPARE(list.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestXrayData)
#include "tst_xraydata.moc"
