<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="lv_LV" sourcelanguage="et_EE">
<context>
    <name>Login</name>
    <message>
        <source>AD seadistuse viga</source>
        <translation>AD konfigurācijas kļūda</translation>
    </message>
    <message>
        <source>AD</source>
        <translation>AD</translation>
    </message>
    <message>
        <source>Andmebaas</source>
        <translation>Datubāze</translation>
    </message>
    <message>
        <source>Autologin keelatud</source>
        <translation>Automātiskā pieteikšanās atspējota</translation>
    </message>
    <message>
        <source>Eesti</source>
        <translation>Igaunija</translation>
    </message>
    <message>
        <source>Ei leitud isikukoodi Active Directorie-st</source>
        <translation>Active Directory nav atrasts personas kods</translation>
    </message>
    <message>
        <source>ID Kaart</source>
        <translation>ID karte</translation>
    </message>
    <message>
        <source>ID kaardi lugejat ei leitud</source>
        <translation>ID karšu lasītājs nav atrasts</translation>
    </message>
    <message>
        <source>ID kaart eemaldati lugejast</source>
        <translation>ID karte izņemta no lasītāja</translation>
    </message>
    <message>
        <source>ID teenus ei tööta</source>
        <translation>ID kartes pakalpojums nedarbojas</translation>
    </message>
    <message>
        <source>Isikukood</source>
        <translation>Personas kods</translation>
    </message>
    <message>
        <source>Kasutaja katkestas päringu</source>
        <translation>Lietotājs atcēla pieprasījumu</translation>
    </message>
    <message>
        <source>Kasutaja sisestas vale koodi</source>
        <translation>Lietotājs ievadīja nepareizu kodu</translation>
    </message>
    <message>
        <source>Kasutaja tuvastatud</source>
        <translation>Lietotājs identificēts</translation>
    </message>
    <message>
        <source>Kasutaja</source>
        <translation>Lietotājs</translation>
    </message>
    <message>
        <source>Kliiniku kood</source>
        <translation>Klīnikas kods</translation>
    </message>
    <message>
        <source>Leedu</source>
        <translation>Lietuva</translation>
    </message>
    <message>
        <source>Liiga palju vigaseid sisenemisi. Proovige uuesti %1 sekundi pärast.</source>
        <translation>Pārāk daudz neveiksmīgu pieteikšanos. Lūdzu, mēģiniet vēlreiz pēc %1 sekundēm.</translation>
    </message>
    <message>
        <source>Sellelt aadressilt on tehtud liiga palju vigaseid sisenemisi. Teie sisselogimist kontrollitakse %1 sekundi pärast, palun oodake.</source>
        <translation>No šīs adreses ir pārāk daudz neveiksmīgu pieteikšanos. Jūsu pieteikšanās tiks pārbaudīta pēc %1 sekundēm, lūdzu, uzgaidiet.</translation>
    </message>
    <message>
        <source>Liiga palju vigaseid sisenemisi</source>
        <translation>Pārāk daudz neveiksmīgu pieteikšanos</translation>
    </message>
    <message>
        <source>Logi sisse</source>
        <translation>Pieteikties</translation>
    </message>
    <message>
        <source>Loon ühendust serveriga</source>
        <translation>Savienojas ar serveri</translation>
    </message>
    <message>
        <source>Lubamatu IP-aadress</source>
        <translation>Neatļauta IP adrese</translation>
    </message>
    <message>
        <source>Läti</source>
        <translation>Latvija</translation>
    </message>
    <message>
        <source>Mobiil ID</source>
        <translation>Mobile-ID</translation>
    </message>
    <message>
        <source>PIN1 on blokeeritud!
PIN1 lahti blokeerimiseks käivitage ID kaardi utiliit.</source>
        <translation>PIN1 ir bloķēts!
Lai atbloķētu PIN1, palaidiet ID kartes utilītu.</translation>
    </message>
    <message>
        <source>PIN1</source>
        <translation>PIN1</translation>
    </message>
    <message>
        <source>Palun oota: </source>
        <translation>Lūdzu, uzgaidiet: </translation>
    </message>
    <message>
        <source>Palun sisene</source>
        <translation>Lūdzu, piesakieties</translation>
    </message>
    <message>
        <source>Parool</source>
        <translation>Parole</translation>
    </message>
    <message>
        <source>Programmi on lukustanud </source>
        <translation>Programmu bloķēja </translation>
    </message>
    <message>
        <source>Puudub ligipääs</source>
        <translation>Nav piekļuves</translation>
    </message>
    <message>
        <source>Puudub ligipääs: %1</source>
        <translation>Nav piekļuves: %1</translation>
    </message>
    <message>
        <source>Päring aegus</source>
        <translation>Pieprasījuma laiks beidzās</translation>
    </message>
    <message>
        <source>Riik</source>
        <translation>Valsts</translation>
    </message>
    <message>
        <source>Sertifikaadi valideerimine ebaõnnestus</source>
        <translation>Sertifikāta validācija neizdevās</translation>
    </message>
    <message>
        <source>Sertifikaat ei kehti</source>
        <translation>Sertifikāts nav derīgs</translation>
    </message>
    <message>
        <source>Serveriga ei saa ühendust</source>
        <translation>Nevar savienoties ar serveri</translation>
    </message>
    <message>
        <source>Sisesta ID kaart</source>
        <translation>Ievietojiet ID karti</translation>
    </message>
    <message>
        <source>Sisestage PIN1</source>
        <translation>Ievadiet PIN1</translation>
    </message>
    <message>
        <source>Sisestage isikukood ja telefoninumber</source>
        <translation>Ievadiet personas kodu un tālruņa numuru</translation>
    </message>
    <message>
        <source>Sisestage kasutajatunnus ja parool</source>
        <translation>Ievadiet lietotājvārdu un paroli</translation>
    </message>
    <message>
        <source>Smart-ID</source>
        <translation>Smart-ID</translation>
    </message>
    <message>
        <source>SmartID viga: %1</source>
        <translation>Smart-ID kļūda: %1</translation>
    </message>
    <message>
        <source>Teadmata viga - palun kontrollige telefonis SmartID programmi</source>
        <translation>Nezināma kļūda - lūdzu, pārbaudiet Smart-ID lietotni tālrunī</translation>
    </message>
    <message>
        <source>Telefoni number</source>
        <translation>Tālruņa numurs</translation>
    </message>
    <message>
        <source>Vali andmebaas</source>
        <translation>Izvēlieties datubāzi</translation>
    </message>
    <message>
        <source>Valige andmebaas</source>
        <translation>Izvēlieties datubāzi</translation>
    </message>
    <message>
        <source>Valige autentimisviis</source>
        <translation>Izvēlieties autentifikācijas veidu</translation>
    </message>
    <message>
        <source>Valige riik ja sisestage isikukood</source>
        <translation>Izvēlieties valsti un ievadiet personas kodu</translation>
    </message>
    <message>
        <source>Zuvelo - Logi sisse</source>
        <translation>Zuvelo - Pieteikšanās</translation>
    </message>
    <message>
        <source>versioon %1</source>
        <translation>versija %1</translation>
    </message>
    <message>
        <source>Kontrollkood: %1
(kasutaja tuvastamine)</source>
        <translation>Kontrolkods: %1
(lietotāja identifikācija)</translation>
    </message>
    <message>
        <source>Teie ID kaardi sertifikaadid on aegunud (%1)
Sertifikaate saate uuendada Politsei- ja Piirivalveametis</source>
        <translation>Jūsu ID kartes sertifikāti ir beigušies (%1)
Sertifikātus var atjaunot Policijas un robežsardzes departamentā</translation>
    </message>
    <message>
        <source>Teie ID kaardi sertifikaadid hakkavad aeguma (%1)&lt;br /&gt;Sertifikaate saate uuendada aadressil </source>
        <translation>Jūsu ID kartes sertifikāti drīz beigsies (%1)&lt;br /&gt;Sertifikātus var atjaunot adresē </translation>
    </message>
    <message>
        <source>Sellele andmebaasile on seadistatud interneti aadressi põhine ligipääs.
Teie arvuti ei kuulu lubatud aadresside nimekirja</source>
        <translation>Piekļuve šai datubāzei ir ierobežota pēc interneta adreses.
Jūsu dators nav atļauto adrešu sarakstā</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>laen tabeleid</source>
        <translation>ielādē tabulas</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Autentimine ebaõnnestus - katkestatud kasutaja poolt</source>
        <translation>Autentifikācija neizdevās - lietotājs atcēla</translation>
    </message>
</context>
</TS>
