# The areas, floor by floor: each may use (link, and include the headers of) the areas it names and,
# through them, the ones those use; never one listed after it. Each area's CMakeLists.txt links its
# library with zuvelo_area_link(<area> ...), and the include test checks every include against this.

# The shared records and the stand-ins' own libraries. The stand-in reads DICOM files through the
# client's reader's guard, which nothing of the client's below it needs.
zuvelo_area(data DIR data DESCRIPTION "the records, their JSON and stream forms, the request envelope")
zuvelo_area(dicom DIR client/src/dicom DESCRIPTION "the DICOM reader")
zuvelo_area(devserver DIR devserver USES data dicom DESCRIPTION "the stand-in practice server")
zuvelo_area(terminalsim DIR devserver/terminal DESCRIPTION "the card terminal's stand-in")
zuvelo_area(supplier DIR supplier TARGET zuvelo_supplierservice USES data
            DESCRIPTION "the supplier's stand-in")

# The client's own libraries.
zuvelo_area(threadstack DIR client/lib/threadstack DESCRIPTION "a crash-handler stack per thread")
zuvelo_area(future DIR client/lib/future USES threadstack DESCRIPTION "futures and thread-bound calls")
zuvelo_area(singleapp DIR client/lib/singleapplication DESCRIPTION "one running client per user")

# The link, the cache, the settings and the UI kit.
zuvelo_area(link DIR client/src/link USES data future DESCRIPTION "the server link")
zuvelo_area(cache DIR client/src/cache USES link DESCRIPTION "the local cache and its shared models")
zuvelo_area(settings DIR client/src/settings USES data DESCRIPTION "the workstation's and the server's settings")
zuvelo_area(kit DIR client/src/kit USES link cache DESCRIPTION "the UI kit")
zuvelo_area(idcard DIR idcard USES link kit DESCRIPTION "ID cards, their readers and signing")

# The areas of the program.
zuvelo_area(diagnoses DIR client/src/diagnoses USES kit cache DESCRIPTION "diagnoses and their catalogues")
zuvelo_area(chart DIR client/src/chart USES data kit diagnoses DESCRIPTION "the dental chart")
zuvelo_area(patients DIR client/src/patients USES kit cache DESCRIPTION "patients, their search and card")
zuvelo_area(print DIR client/src/print USES kit patients cache chart settings
            DESCRIPTION "the print manager and the printouts")
zuvelo_area(bills DIR client/src/bills USES patients kit cache settings DESCRIPTION "bills, their lists and rights")
# A bill's e-mail takes the bill area's hooks.
zuvelo_area(messaging DIR client/src/messaging USES patients bills kit link cache
            DESCRIPTION "messages, templates and reminders")
zuvelo_area(medicalrecord DIR client/src/medicalrecord USES messaging link cache kit settings diagnoses
            DESCRIPTION "the national medical-record service")
zuvelo_area(calendar DIR client/src/calendar USES patients kit cache messaging link
            DESCRIPTION "the appointment calendar")
zuvelo_area(schedules DIR client/src/schedules USES calendar patients kit cache link DESCRIPTION "work schedules")
zuvelo_area(reservations DIR client/src/reservations USES schedules calendar messaging patients kit cache link
            DESCRIPTION "slot reservations")
zuvelo_area(slotsearch DIR client/src/slotsearch USES reservations schedules kit cache link
            DESCRIPTION "the free-slot search")
zuvelo_area(anamnesis DIR client/src/anamnesis USES print patients kit cache link
            DESCRIPTION "anamnesis and certificates")
zuvelo_area(radiology DIR client/src/radiology USES patients kit cache link DESCRIPTION "radiology studies")
zuvelo_area(reports DIR client/src/reports USES print patients kit cache link DESCRIPTION "reports and the CSV writer")
# The documents panel opens the windows of the areas whose documents it lists.
zuvelo_area(ehealth DIR client/src/ehealth
            USES patients idcard kit cache diagnoses print reports bills anamnesis radiology messaging medicalrecord
            DESCRIPTION "the Fund's queries and e-health documents")
zuvelo_area(ordering DIR client/src/ordering USES idcard kit cache DESCRIPTION "ordering from the supplier")
zuvelo_area(billeditor DIR client/src/billeditor USES bills ehealth diagnoses patients kit cache
            DESCRIPTION "the bill editor")
# The quick bill takes the bill editor's number prefix and the diagnosis fields.
zuvelo_area(payments DIR client/src/payments USES bills print patients kit cache link settings billeditor diagnoses
            DESCRIPTION "payments and the card terminal")
zuvelo_area(pictures DIR client/src/pictures USES patients kit cache link dicom settings DESCRIPTION "pictures")
zuvelo_area(xray DIR client/src/xray USES pictures kit settings DESCRIPTION "imaging devices")
# The card lists the patient's debts (payments).
zuvelo_area(tooth DIR client/src/tooth
            USES chart diagnoses patients anamnesis kit cache settings billeditor link ehealth bills pictures payments
            DESCRIPTION "the treatment card")
zuvelo_area(payors DIR client/src/payors USES billeditor payments messaging print bills tooth kit cache link
            DESCRIPTION "bank statements, payment contracts and gift cards")
zuvelo_area(billadmin DIR client/src/billadmin USES billeditor payors payments reports bills kit cache link
            DESCRIPTION "the bill administration")
zuvelo_area(manager DIR client/src/manager
            USES reports billeditor messaging bills schedules print kit cache link DESCRIPTION "the manager's window")
# Online booking makes the panel the manager's weekly page places.
zuvelo_area(booking DIR client/src/booking USES manager kit cache link DESCRIPTION "online booking")
zuvelo_area(admin DIR client/src/admin USES ehealth patients kit cache link DESCRIPTION "the settings window")
zuvelo_area(usersettings DIR client/src/usersettings
            USES diagnoses payments schedules bills settings kit cache link DESCRIPTION "the user's own settings")
zuvelo_area(app DIR client/src/app
            USES singleapp settings chart kit cache idcard print calendar schedules slotsearch reservations patients
                 ehealth diagnoses tooth anamnesis pictures xray radiology bills billeditor payors reports manager
                 booking payments billadmin medicalrecord admin usersettings ordering link
            DESCRIPTION "the application shell")
