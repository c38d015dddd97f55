<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="et_EE">
<context>
    <name>Login</name>
    <message>
        <source>AD seadistuse viga</source>
        <translation>AD configuration error</translation>
    </message>
    <message>
        <source>AD</source>
        <translation>AD</translation>
    </message>
    <message>
        <source>Andmebaas</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Autologin keelatud</source>
        <translation>Automatic login disabled</translation>
    </message>
    <message>
        <source>Eesti</source>
        <translation>Estonia</translation>
    </message>
    <message>
        <source>Ei leitud isikukoodi Active Directorie-st</source>
        <translation>No personal code found in Active Directory</translation>
    </message>
    <message>
        <source>ID Kaart</source>
        <translation>ID card</translation>
    </message>
    <message>
        <source>ID kaardi lugejat ei leitud</source>
        <translation>No ID card reader found</translation>
    </message>
    <message>
        <source>ID kaart eemaldati lugejast</source>
        <translation>The ID card was removed from the reader</translation>
    </message>
    <message>
        <source>ID teenus ei tööta</source>
        <translation>The ID card service is not running</translation>
    </message>
    <message>
        <source>Isikukood</source>
        <translation>Personal code</translation>
    </message>
    <message>
        <source>Kasutaja katkestas päringu</source>
        <translation>The user cancelled the request</translation>
    </message>
    <message>
        <source>Kasutaja sisestas vale koodi</source>
        <translation>The user entered a wrong code</translation>
    </message>
    <message>
        <source>Kasutaja tuvastatud</source>
        <translation>User identified</translation>
    </message>
    <message>
        <source>Kasutaja</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Kliiniku kood</source>
        <translation>Clinic code</translation>
    </message>
    <message>
        <source>Leedu</source>
        <translation>Lithuania</translation>
    </message>
    <message>
        <source>Liiga palju vigaseid sisenemisi. Proovige uuesti %1 sekundi pärast.</source>
        <translation>Too many failed logins. Please try again in %1 seconds.</translation>
    </message>
    <message>
        <source>Sellelt aadressilt on tehtud liiga palju vigaseid sisenemisi. Teie sisselogimist kontrollitakse %1 sekundi pärast, palun oodake.</source>
        <translation>Too many failed logins from this address. Your login will be checked in %1 seconds, please wait.</translation>
    </message>
    <message>
        <source>Liiga palju vigaseid sisenemisi</source>
        <translation>Too many failed logins</translation>
    </message>
    <message>
        <source>Logi sisse</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>Loon ühendust serveriga</source>
        <translation>Connecting to the server</translation>
    </message>
    <message>
        <source>Lubamatu IP-aadress</source>
        <translation>IP address not allowed</translation>
    </message>
    <message>
        <source>Läti</source>
        <translation>Latvia</translation>
    </message>
    <message>
        <source>Mobiil ID</source>
        <translation>Mobile-ID</translation>
    </message>
    <message>
        <source>PIN1 on blokeeritud!
PIN1 lahti blokeerimiseks käivitage ID kaardi utiliit.</source>
        <translation>PIN1 is blocked!
Start the ID card utility to unblock PIN1.</translation>
    </message>
    <message>
        <source>PIN1</source>
        <translation>PIN1</translation>
    </message>
    <message>
        <source>Palun oota: </source>
        <translation>Please wait: </translation>
    </message>
    <message>
        <source>Palun sisene</source>
        <translation>Please log in</translation>
    </message>
    <message>
        <source>Parool</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Programmi on lukustanud </source>
        <translation>The program was locked by </translation>
    </message>
    <message>
        <source>Puudub ligipääs</source>
        <translation>No access</translation>
    </message>
    <message>
        <source>Puudub ligipääs: %1</source>
        <translation>No access: %1</translation>
    </message>
    <message>
        <source>Päring aegus</source>
        <translation>The request timed out</translation>
    </message>
    <message>
        <source>Riik</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>Sertifikaadi valideerimine ebaõnnestus</source>
        <translation>Certificate validation failed</translation>
    </message>
    <message>
        <source>Sertifikaat ei kehti</source>
        <translation>The certificate is not valid</translation>
    </message>
    <message>
        <source>Serveriga ei saa ühendust</source>
        <translation>Cannot connect to the server</translation>
    </message>
    <message>
        <source>Sisesta ID kaart</source>
        <translation>Insert the ID card</translation>
    </message>
    <message>
        <source>Sisestage PIN1</source>
        <translation>Enter PIN1</translation>
    </message>
    <message>
        <source>Sisestage isikukood ja telefoninumber</source>
        <translation>Enter your personal code and phone number</translation>
    </message>
    <message>
        <source>Sisestage kasutajatunnus ja parool</source>
        <translation>Enter your user name and password</translation>
    </message>
    <message>
        <source>Smart-ID</source>
        <translation>Smart-ID</translation>
    </message>
    <message>
        <source>SmartID viga: %1</source>
        <translation>Smart-ID error: %1</translation>
    </message>
    <message>
        <source>Teadmata viga - palun kontrollige telefonis SmartID programmi</source>
        <translation>Unknown error - please check the Smart-ID app on your phone</translation>
    </message>
    <message>
        <source>Telefoni number</source>
        <translation>Phone number</translation>
    </message>
    <message>
        <source>Vali andmebaas</source>
        <translation>Choose a database</translation>
    </message>
    <message>
        <source>Valige andmebaas</source>
        <translation>Choose a database</translation>
    </message>
    <message>
        <source>Valige autentimisviis</source>
        <translation>Choose how to log in</translation>
    </message>
    <message>
        <source>Valige riik ja sisestage isikukood</source>
        <translation>Choose the country and enter your personal code</translation>
    </message>
    <message>
        <source>Zuvelo - Logi sisse</source>
        <translation>Zuvelo - Log in</translation>
    </message>
    <message>
        <source>versioon %1</source>
        <translation>version %1</translation>
    </message>
    <message>
        <source>Kontrollkood: %1
(kasutaja tuvastamine)</source>
        <translation>Control code: %1
(user identification)</translation>
    </message>
    <message>
        <source>Teie ID kaardi sertifikaadid on aegunud (%1)
Sertifikaate saate uuendada Politsei- ja Piirivalveametis</source>
        <translation>The certificates of your ID card have expired (%1)
You can renew them at the Police and Border Guard Board</translation>
    </message>
    <message>
        <source>Teie ID kaardi sertifikaadid hakkavad aeguma (%1)&lt;br /&gt;Sertifikaate saate uuendada aadressil </source>
        <translation>The certificates of your ID card expire soon (%1)&lt;br /&gt;You can renew them at </translation>
    </message>
    <message>
        <source>Sellele andmebaasile on seadistatud interneti aadressi põhine ligipääs.
Teie arvuti ei kuulu lubatud aadresside nimekirja</source>
        <translation>Access to this database is limited by internet address.
Your computer is not on the list of allowed addresses</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>laen tabeleid</source>
        <translation>loading tables</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Autentimine ebaõnnestus - katkestatud kasutaja poolt</source>
        <translation>Authentication failed - cancelled by the user</translation>
    </message>
</context>
<context>
    <name>VisitPrintOut</name>
    <message>
        <source>Ravikaart: %1</source>
        <translation>Treatment card: %1</translation>
    </message>
    <message>
        <source>Aadress: %1, %2</source>
        <translation>Address: %1, %2</translation>
    </message>
    <message>
        <source>Anamnees</source>
        <translation>Anamnesis</translation>
    </message>
    <message>
        <source>Lehekülg %1</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Legend</translation>
    </message>
    <message>
        <source>Hambumus</source>
        <translation>Occlusion</translation>
    </message>
    <message>
        <source>Mudelianalüüs</source>
        <translation>Model analysis</translation>
    </message>
    <message>
        <source>Märkused</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Peapõhjus</source>
        <translation>Main reason</translation>
    </message>
    <message>
        <source>Muu info</source>
        <translation>Other information</translation>
    </message>
    <message>
        <source>Motivatsioon</source>
        <translation>Motivation</translation>
    </message>
    <message>
        <source>Liigesekaebused</source>
        <translation>Joint complaints</translation>
    </message>
    <message>
        <source>Intraoralis</source>
        <translation>Intraoral</translation>
    </message>
    <message>
        <source>Extraoralis</source>
        <translation>Extraoral</translation>
    </message>
    <message>
        <source>Kuupäev: </source>
        <translation>Date: </translation>
    </message>
    <message>
        <source>Visiidi koostas: </source>
        <translation>Visit recorded by: </translation>
    </message>
    <message>
        <source>Üldine</source>
        <translation>General</translation>
    </message>
    <message>
        <source>pinnad: %1</source>
        <translation>surfaces: %1</translation>
    </message>
    <message>
        <source>endo: %1</source>
        <translation>endo: %1</translation>
    </message>
    <message>
        <source>Kood</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Kirjeldus</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Materjalid</source>
        <translation>Materials</translation>
    </message>
    <message>
        <source>Anamnees, kaebus</source>
        <translation>Anamnesis, complaint</translation>
    </message>
    <message>
        <source>Objektiivne leid, üldseisund</source>
        <translation>Objective finding, general condition</translation>
    </message>
</context>
<context>
    <name>BILLPRINTOUT</name>
    <message>
        <source>KREEDITARVE NR.</source>
        <translation>CREDIT NOTE NO.</translation>
    </message>
    <message>
        <source>ARVE NR.</source>
        <translation>INVOICE NO.</translation>
    </message>
    <message>
        <source>TASULISE TEENUSE ARVE NR.</source>
        <translation>INVOICE NO.</translation>
    </message>
    <message>
        <source>Arve kuupäev: %1</source>
        <translation>Invoice date: %1</translation>
    </message>
    <message>
        <source>Arve saaja</source>
        <translation>Recipient</translation>
    </message>
    <message>
        <source>Registrikood:</source>
        <translation>Registry code:</translation>
    </message>
    <message>
        <source>Tegevusload:</source>
        <translation>Activity licences:</translation>
    </message>
    <message>
        <source>Tegevusluba:</source>
        <translation>Activity licence:</translation>
    </message>
    <message>
        <source>Telefon:</source>
        <translation>Phone:</translation>
    </message>
    <message>
        <source>Faks:</source>
        <translation>Fax:</translation>
    </message>
    <message>
        <source>Krediteeritav:</source>
        <translation>Credited invoice:</translation>
    </message>
    <message>
        <source>Arvelduskonto:</source>
        <translation>Bank account:</translation>
    </message>
    <message>
        <source>nimi:</source>
        <translation>name:</translation>
    </message>
    <message>
        <source>patsient:</source>
        <translation>patient:</translation>
    </message>
    <message>
        <source>isikukood:</source>
        <translation>personal code:</translation>
    </message>
    <message>
        <source>reg nr:</source>
        <translation>reg no:</translation>
    </message>
    <message>
        <source>aadress:</source>
        <translation>address:</translation>
    </message>
    <message>
        <source>telefon:</source>
        <translation>phone:</translation>
    </message>
    <message>
        <source>MÜÜGIARVE</source>
        <translation>SALES INVOICE</translation>
    </message>
    <message>
        <source>Arve kuupäev:</source>
        <translation>Invoice date:</translation>
    </message>
    <message>
        <source>Maksetähtaeg:</source>
        <translation>Due date:</translation>
    </message>
    <message>
        <source>Viivis:</source>
        <translation>Late interest:</translation>
    </message>
    <message>
        <source>%1% päevas</source>
        <translation>%1% a day</translation>
    </message>
    <message>
        <source>Viitenumber:</source>
        <translation>Reference number:</translation>
    </message>
    <message>
        <source>Teenus</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Hind</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>Kogus</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Visiidi maksumus:</source>
        <translation>Cost of the visit:</translation>
    </message>
    <message>
        <source>Soodustus:</source>
        <translation>Discount:</translation>
    </message>
    <message>
        <source>Tervisekassa maksis:</source>
        <translation>Paid by the Health Insurance Fund:</translation>
    </message>
    <message>
        <source>Summa:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>Sh. KM-ta:</source>
        <translation>Incl. without VAT:</translation>
    </message>
    <message>
        <source>KM:</source>
        <translation>VAT:</translation>
    </message>
    <message>
        <source>Krediteeritud:</source>
        <translation>Credited:</translation>
    </message>
    <message>
        <source>Tasutud:</source>
        <translation>Paid:</translation>
    </message>
    <message>
        <source>Klient tasunud:</source>
        <translation>Paid by the client:</translation>
    </message>
    <message>
        <source>Tagasi antud:</source>
        <translation>Change given:</translation>
    </message>
    <message>
        <source>Kokku tasutud:</source>
        <translation>Paid in total:</translation>
    </message>
    <message>
        <source>Tasuda jäänud:</source>
        <translation>Left to pay:</translation>
    </message>
    <message>
        <source>Kliendi ettemaks:</source>
        <translation>Client's prepayment:</translation>
    </message>
    <message>
        <source>Raviarst:</source>
        <translation>Doctor:</translation>
    </message>
    <message>
        <source>Suuhügienist:</source>
        <translation>Dental hygienist:</translation>
    </message>
    <message>
        <source>Õde:</source>
        <translation>Nurse:</translation>
    </message>
    <message>
        <source>Abiarst:</source>
        <translation>Assistant doctor:</translation>
    </message>
    <message>
        <source>Assistent:</source>
        <translation>Assistant:</translation>
    </message>
    <message>
        <source>Vastutav arst: %1 (%2)</source>
        <translation>Responsible doctor: %1 (%2)</translation>
    </message>
    <message>
        <source>Tehnik: %1 %2</source>
        <translation>Technician: %1 %2</translation>
    </message>
    <message>
        <source>Visiidid: %1</source>
        <translation>Visits: %1</translation>
    </message>
    <message>
        <source>Arve väljastas (%1): </source>
        <translation>Issued (%1): </translation>
    </message>
</context>
</TS>
