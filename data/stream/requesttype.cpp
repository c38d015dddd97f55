/*
 * Turns the numeric codes of requests into text for people. Type codes become fixed Latin-1 names
 * taken from a table by position, while action codes become translatable Estonian phrases chosen
 * by a switch. The two treat unknown input differently: an unnamed type keeps its number, whereas
 * unlisted actions share one general phrase. The debug operator builds on the type lookup, so
 * debug output and other users of the names agree. Nothing here changes state, and both lookups
 * accept any int.
 */
#include "data/stream/requesttype.h"

#include <QObject>

namespace Data {

namespace {

// Indexed by the code; a code without an entry is logged by its number. HiddenDataLogType,
// TermxValueSetType and AdverseEventType have no entry, and the table ends at StebbyApiSetup.
const char *const requestTypeNames[245] = {
    "NullType", // 0
    "AppointType", // 1
    "AppointListType", // 2
    "ClinicType", // 3
    "ClinicListType", // 4
    "PatientType", // 5
    "PatientListType", // 6
    "RegionType", // 7
    "RegionListType", // 8
    "CountryListType", // 9
    "DocktorListType", // 10
    "ToothType", // 11
    "ToothListType", // 12
    "UserType", // 13
    "UserListType", // 14
    "UserLoginType", // 15
    nullptr, // 16
    "ToothVisitType", // 17
    "ToothAddType", // 18
    "RhkListType", // 19
    "RecipeType", // 20
    "RecipeListType", // 21
    "PatientDataType", // 22
    "SystemInfoType", // 23
    "TableRequestType", // 24
    "ClientAppointListType", // 25
    "VersionType", // 26
    "QuestionType", // 27
    "FavoritesListType", // 28
    "FavoritesType", // 29
    "PriceType", // 30
    "PriceListType", // 31
    "PriceListMasterType", // 32
    nullptr, // 33
    nullptr, // 34
    "TreatmentType", // 35
    "TreatmentListType", // 36
    "ToothActionsType", // 37
    "SetClinicType", // 38
    "MaterialType", // 39
    "MaterialListType", // 40
    "BillType", // 41
    "BillListType", // 42
    "ToothParametersType", // 43
    "ToothParametersListType", // 44
    "BillStatusType", // 45
    "ImageType", // 46
    "ImageListType", // 47
    "BillPartListType", // 48
    "BillPartType", // 49
    "BillPaymentListType", // 50
    "BillPaymentType", // 51
    nullptr, // 52
    "TVLType", // 53
    "TVLListType", // 54
    "SalaryListType", // 55
    "InjuredType", // 56
    "SettingType", // 57
    "DirectiveType", // 58
    "DirectiveListType", // 59
    "QuickListType", // 60
    "SMSType", // 61
    "SMSListType", // 62
    "SMSSendType", // 63
    "BillStatusListType", // 64
    "ReminderListType", // 65
    "RhkFavoriteType", // 66
    "RhkFavoritesListType", // 67
    "HKPackageType", // 68
    "HKPackageListType", // 69
    "SettingListType", // 70
    "PatientBlobType", // 71
    "WorkScheduleListType", // 72
    "ProofType", // 73
    "ProofListType", // 74
    "HKPackageGenerateType", // 75
    "HKPackageStatusType", // 76
    "PingType", // 77
    "ToothActionsFavType", // 78
    "ToothActionsFavListType", // 79
    "MessageTemplateType", // 80
    "MessageTemplateListType", // 81
    "RunScriptType", // 82
    nullptr, // 83
    "PatientBroadcastType", // 84
    "BillPaymentIDType", // 85
    "UserBroadcastType", // 86
    "StatisticsType", // 87
    "MobileType", // 88
    "LogMessageType", // 89
    "MISPType", // 90
    "DrugsListType", // 91
    "DrugDiscountType", // 92
    "NomescoListType", // 93
    "XteeType", // 94
    "OCSPType", // 95
    "AssistantType", // 96
    "AssistantListType", // 97
    "HKLimitsType", // 98
    "ExportOptionsType", // 99
    "ImportExportType", // 100
    "CompanyListType", // 101
    "CompanyType", // 102
    "CashDeskListType", // 103
    "HTTPType", // 104
    "KillConnection", // 105
    "HKProteesListType", // 106
    "ContractListType", // 107
    "DocumentType", // 108
    "DocumentListType", // 109
    "LabSettingsType", // 110
    "CephValuesType", // 111
    "CellValidationType", // 112
    "MessageListType", // 113
    "HPAppReasonListType", // 114
    "HPAppReasonType", // 115
    "HPAppReasonAssignmentType", // 116
    "HPAppReasonAssignmentListType", // 117
    "HPTemporaryCheckType", // 118
    "HPAPIKeyType", // 119
    "CounterType", // 120
    "CloseConnection", // 121
    "HPAPIHostType", // 122
    "DocumentBlobType", // 123
    "CheckDataType", // 124
    "TeamViewerType", // 125
    nullptr, // 126
    "TransactionType", // 127
    "XteeListType", // 128
    "BillPayment20022ListType", // 129
    "CurrentBalanceCashType", // 130
    "DigiLuguListType", // 131
    "DigiLuguDocumentType", // 132
    "WorkScheduleProfileListType", // 133
    "WorkScheduleSlotsType", // 134
    "XRayRoomsListType", // 135
    "EtervisRowType", // 136
    "EtervisListType", // 137
    "ToothVisitTypeManager", // 138
    "TimeSlotHistoryType", // 139
    "TeamViewerDownloadType", // 140
    "SMSAttachmentDataType", // 141
    "CitoProductListType", // 142
    "CitoProductGroupListType", // 143
    "IpAccessType", // 144
    "IpAccessListType", // 145
    "MassMessagePreviewType", // 146
    "MassMessageType", // 147
    "MassMessageListType", // 148
    nullptr, // 149
    "CitoBasketItemListType", // 150
    "CitoBasketType", // 151
    "CitoProductType", // 152
    "CitoBasketConfirmType", // 153
    nullptr, // 154
    "CitoClientListType", // 155
    "CitoPickOrderHeaderListType", // 156
    "CitoPickOrderItemListType", // 157
    "CitoBackOrderType", // 158
    "CitoBackOrderItemListType", // 159
    "CitoClientType", // 160
    "CitoBasketFromOrderType", // 161
    "CitoPingType", // 162
    "SystemDiagnosticType", // 163
    "BroadcastMessageType", // 164
    "CitoBasketFromBackOrderType", // 165
    "CitoSignedDocumentType", // 166
    "SignerContainerType", // 167
    "CitoBasketHeaderType", // 168
    "CitoSyncCodesType", // 169
    "ServiceListType", // 170
    "IpInfoType", // 171
    "DirectiveEtervisTypeListType", // 172
    "DirectiveAnswerListType", // 173
    "DirectiveAnswerType", // 174
    "AuthFailCountResetType", // 175
    "CitoUserRightsType", // 176
    "CitoInvoiceHeaderListType", // 177
    "CitoInvoiceItemsListType", // 178
    "CitoPeriodProductListType", // 179
    "RegionListOtherType", // 180
    "HKContractType", // 181
    "ClinicZeroBanks", // 182
    "SmartIDType", // 183
    "LogDataRowType", // 184
    "LogDataRowListType", // 185
    nullptr, // 186
    "EInvoiceType", // 187
    "LogDataClientActionType", // 188
    nullptr, // 189
    "LdapType", // 190
    "AnimalType", // 191
    "AnimalListType", // 192
    "CalendarRoomType", // 193
    "AnimalOwnerType", // 194
    "AnimalOwnerListType", // 195
    "ReserveType", // 196
    "HPTemporaryAddType", // 197
    "HPTemporaryRemoveType", // 198
    "HPTemporaryExtendType", // 199
    "ReserveTypeListType", // 200
    "PatientGuardianType", // 201
    "AnimalAppTreatmentType", // 202
    "AnimalAppTreatmentListType", // 203
    "ServerSettingType", // 204
    "JiraType", // 205
    "AnimalAppointType", // 206
    "AnimalAppointListType", // 207
    "AnimalFileType", // 208
    "AnimalFileListType", // 209
    "AnimalWeightType", // 210
    nullptr, // 211
    "WorkScheduleTimeSlotsListType", // 212
    "WorkScheduleTimeSlotsNotesListType", // 213
    "PatientPrePayListType", // 214
    "MedicalRecordManagerRequest", // 215
    "StationarytServicesQuery", // 216
    "AnalysisServicesQuery", // 217
    "ProcedureServicesQuery", // 218
    "DentalRecordSubmission", // 219
    "DentalRecordDeletion", // 220
    "ScopedNoteListType", // 221
    "AppointmentData", // 222
    "DicomImageExtraction", // 223
    "Dicom3DSubmission", // 224
    "StreamConfigType", // 225
    "PacistahlWorklistType", // 226
    "PacistahlStudyType", // 227
    "PacistahlCancelType", // 228
    "PacistahlCompleteType", // 229
    "PacistahlUpdateType", // 230
    "PacistahlRadiologyCodesType", // 231
    "VisitFeeQuery", // 232
    "RadiologyDeviceType", // 233
    "EConsultServicesQuery", // 234
    "AuthSessionType", // 235
    "AnamnesisType", // 236
    nullptr, // 237
    nullptr, // 238
    nullptr, // 239
    nullptr, // 240
    nullptr, // 241
    nullptr, // 242
    nullptr, // 243
    "StebbyApiSetup", // 244
};

} // namespace

// Maps a type code to its table name and falls back to the decimal number, so the result is never
// empty and an unknown code can still be identified. The argument is an int and not a RequestType,
// which lets callers pass a code straight from a message even if the enum has no such value.
QString requestTypeName(int type)
{
    // Taken from the array itself, here 245, so the bound follows when the table grows. The cast
    // to int keeps the comparison below signed on both sides. Because names are found by position,
    // a code without a name needs its nullptr slot: dropping one from the middle would shift every
    // later name to the wrong code.
    constexpr int count = int(sizeof(requestTypeNames) / sizeof(requestTypeNames[0]));
    // The order matters: both range checks must pass before the array is indexed, and the null
    // check comes last because fromLatin1 would turn a null slot into an empty text. Code 5 gives
    // "PatientType" and 244, the last slot, gives "StebbyApiSetup".
    if (type >= 0 && type < count && requestTypeNames[type])
        return QString::fromLatin1(requestTypeNames[type]);
    // Reached by gaps in the table as well as by codes outside it: 16 gives "16", 245 gives "245"
    // and -1 gives "-1".
    return QString::number(type);
}

// Gives the phrase for an action in the current language. The lookup happens on each call, so a
// translator installed later takes effect on the next call, while texts already returned stay as
// they were. Without a matching translation tr returns the Estonian source text.
QString requestActionText(int action)
{
    // Switching on a plain int means the compiler does not warn when an action is added to the
    // enum but not here; the new one would silently get the general phrase.
    switch (action) {
    case ChangeAction:
        // These literals are the lookup keys of the translations, in the context "QObject".
        // Changing even one letter of a phrase detaches it from its existing translations until
        // those are updated too.
        return QObject::tr("Muutmine");
    case DeleteAction:
        return QObject::tr("Kustutamine");
    case AddAction:
        return QObject::tr("Lisamine");
    case LoginAction:
        return QObject::tr("Zuvelosse logimine");
    case LogoutAction:
        return QObject::tr("Välja logimine");
    case ViewAction:
        return QObject::tr("Kuvamine");
    case WindowClosedAction:
        return QObject::tr("Akna sulgemine");
    case FilterAction:
        return QObject::tr("Filtreerimine");
    case CopyToClipboardAction:
        return QObject::tr("Lõikelauale kopeerimine");
    default:
        // The number is not kept, so two different unlisted actions cannot be told apart by this
        // text.
        return QObject::tr("Muu toiming");
    }
}

// Takes the stream by value, which is cheap because copies of a QDebug write to the same
// underlying stream, and returns it so that output can be chained.
QDebug operator<<(QDebug debug, RequestType type)
{
    // Restores the caller's spacing and quoting settings when the function returns; without it the
    // nospace() below would also affect whatever the caller prints next.
    QDebugStateSaver saver(debug);
    // QDebug puts quotes around a QString unless the caller has set noquote(), so code 5 normally
    // prints as Data::RequestType("PatientType") and the unnamed code 16 as
    // Data::RequestType("16").
    debug.nospace() << "Data::RequestType(" << requestTypeName(type) << ')';
    return debug;
}

} // namespace Data
