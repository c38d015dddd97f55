<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="et_EE">
<context>
    <name>Login</name>
    <message>
        <source>AD seadistuse viga</source>
        <translation>Ошибка настройки AD</translation>
    </message>
    <message>
        <source>AD</source>
        <translation>AD</translation>
    </message>
    <message>
        <source>Andmebaas</source>
        <translation>База данных</translation>
    </message>
    <message>
        <source>Autologin keelatud</source>
        <translation>Автоматический вход запрещён</translation>
    </message>
    <message>
        <source>Eesti</source>
        <translation>Эстония</translation>
    </message>
    <message>
        <source>Ei leitud isikukoodi Active Directorie-st</source>
        <translation>Личный код не найден в Active Directory</translation>
    </message>
    <message>
        <source>ID Kaart</source>
        <translation>ID-карта</translation>
    </message>
    <message>
        <source>ID kaardi lugejat ei leitud</source>
        <translation>Считыватель ID-карт не найден</translation>
    </message>
    <message>
        <source>ID kaart eemaldati lugejast</source>
        <translation>ID-карта извлечена из считывателя</translation>
    </message>
    <message>
        <source>ID teenus ei tööta</source>
        <translation>Служба ID-карт не работает</translation>
    </message>
    <message>
        <source>Isikukood</source>
        <translation>Личный код</translation>
    </message>
    <message>
        <source>Kasutaja katkestas päringu</source>
        <translation>Пользователь отменил запрос</translation>
    </message>
    <message>
        <source>Kasutaja sisestas vale koodi</source>
        <translation>Пользователь ввёл неверный код</translation>
    </message>
    <message>
        <source>Kasutaja tuvastatud</source>
        <translation>Пользователь идентифицирован</translation>
    </message>
    <message>
        <source>Kasutaja</source>
        <translation>Пользователь</translation>
    </message>
    <message>
        <source>Kliiniku kood</source>
        <translation>Код клиники</translation>
    </message>
    <message>
        <source>Leedu</source>
        <translation>Литва</translation>
    </message>
    <message>
        <source>Liiga palju vigaseid sisenemisi. Proovige uuesti %1 sekundi pärast.</source>
        <translation>Слишком много неудачных попыток входа. Повторите попытку через %1 сек.</translation>
    </message>
    <message>
        <source>Sellelt aadressilt on tehtud liiga palju vigaseid sisenemisi. Teie sisselogimist kontrollitakse %1 sekundi pärast, palun oodake.</source>
        <translation>С этого адреса слишком много неудачных попыток входа. Ваш вход будет проверен через %1 сек., пожалуйста, подождите.</translation>
    </message>
    <message>
        <source>Liiga palju vigaseid sisenemisi</source>
        <translation>Слишком много неудачных попыток входа</translation>
    </message>
    <message>
        <source>Logi sisse</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>Loon ühendust serveriga</source>
        <translation>Подключение к серверу</translation>
    </message>
    <message>
        <source>Lubamatu IP-aadress</source>
        <translation>Недопустимый IP-адрес</translation>
    </message>
    <message>
        <source>Läti</source>
        <translation>Латвия</translation>
    </message>
    <message>
        <source>Mobiil ID</source>
        <translation>Mobile-ID</translation>
    </message>
    <message>
        <source>PIN1 on blokeeritud!
PIN1 lahti blokeerimiseks käivitage ID kaardi utiliit.</source>
        <translation>PIN1 заблокирован!
Для разблокировки PIN1 запустите утилиту ID-карты.</translation>
    </message>
    <message>
        <source>PIN1</source>
        <translation>PIN1</translation>
    </message>
    <message>
        <source>Palun oota: </source>
        <translation>Пожалуйста, подождите: </translation>
    </message>
    <message>
        <source>Palun sisene</source>
        <translation>Пожалуйста, войдите</translation>
    </message>
    <message>
        <source>Parool</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Programmi on lukustanud </source>
        <translation>Программа заблокирована пользователем </translation>
    </message>
    <message>
        <source>Puudub ligipääs</source>
        <translation>Нет доступа</translation>
    </message>
    <message>
        <source>Puudub ligipääs: %1</source>
        <translation>Нет доступа: %1</translation>
    </message>
    <message>
        <source>Päring aegus</source>
        <translation>Время запроса истекло</translation>
    </message>
    <message>
        <source>Riik</source>
        <translation>Страна</translation>
    </message>
    <message>
        <source>Sertifikaadi valideerimine ebaõnnestus</source>
        <translation>Проверка сертификата не удалась</translation>
    </message>
    <message>
        <source>Sertifikaat ei kehti</source>
        <translation>Сертификат недействителен</translation>
    </message>
    <message>
        <source>Serveriga ei saa ühendust</source>
        <translation>Не удаётся подключиться к серверу</translation>
    </message>
    <message>
        <source>Sisesta ID kaart</source>
        <translation>Вставьте ID-карту</translation>
    </message>
    <message>
        <source>Sisestage PIN1</source>
        <translation>Введите PIN1</translation>
    </message>
    <message>
        <source>Sisestage isikukood ja telefoninumber</source>
        <translation>Введите личный код и номер телефона</translation>
    </message>
    <message>
        <source>Sisestage kasutajatunnus ja parool</source>
        <translation>Введите имя пользователя и пароль</translation>
    </message>
    <message>
        <source>Smart-ID</source>
        <translation>Smart-ID</translation>
    </message>
    <message>
        <source>SmartID viga: %1</source>
        <translation>Ошибка Smart-ID: %1</translation>
    </message>
    <message>
        <source>Teadmata viga - palun kontrollige telefonis SmartID programmi</source>
        <translation>Неизвестная ошибка - проверьте приложение Smart-ID в телефоне</translation>
    </message>
    <message>
        <source>Telefoni number</source>
        <translation>Номер телефона</translation>
    </message>
    <message>
        <source>Vali andmebaas</source>
        <translation>Выберите базу данных</translation>
    </message>
    <message>
        <source>Valige andmebaas</source>
        <translation>Выберите базу данных</translation>
    </message>
    <message>
        <source>Valige autentimisviis</source>
        <translation>Выберите способ входа</translation>
    </message>
    <message>
        <source>Valige riik ja sisestage isikukood</source>
        <translation>Выберите страну и введите личный код</translation>
    </message>
    <message>
        <source>Zuvelo - Logi sisse</source>
        <translation>Zuvelo - Вход</translation>
    </message>
    <message>
        <source>versioon %1</source>
        <translation>версия %1</translation>
    </message>
    <message>
        <source>Kontrollkood: %1
(kasutaja tuvastamine)</source>
        <translation>Контрольный код: %1
(идентификация пользователя)</translation>
    </message>
    <message>
        <source>Teie ID kaardi sertifikaadid on aegunud (%1)
Sertifikaate saate uuendada Politsei- ja Piirivalveametis</source>
        <translation>Срок действия сертификатов вашей ID-карты истёк (%1)
Обновить сертификаты можно в Департаменте полиции и погранохраны</translation>
    </message>
    <message>
        <source>Teie ID kaardi sertifikaadid hakkavad aeguma (%1)&lt;br /&gt;Sertifikaate saate uuendada aadressil </source>
        <translation>Срок действия сертификатов вашей ID-карты скоро истекает (%1)&lt;br /&gt;Обновить сертификаты можно по адресу </translation>
    </message>
    <message>
        <source>Sellele andmebaasile on seadistatud interneti aadressi põhine ligipääs.
Teie arvuti ei kuulu lubatud aadresside nimekirja</source>
        <translation>Доступ к этой базе данных ограничен по интернет-адресу.
Ваш компьютер не входит в список разрешённых адресов</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>laen tabeleid</source>
        <translation>загрузка таблиц</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Autentimine ebaõnnestus - katkestatud kasutaja poolt</source>
        <translation>Аутентификация не удалась - отменено пользователем</translation>
    </message>
</context>
</TS>
