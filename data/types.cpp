// The table of every data type the library knows: how each is registered, written and read.
// A new record is added here, in one line.

#include "data/core/blob.h"
#include "data/core/common.h"
#include "data/core/enumtexts.h"
#include "data/core/stringmap.h"
#include "data/core/typeentry.h"
#include "data/stream/request.h"
#include "data/stream/response.h"
#include "data/stream/streamconfig.h"

namespace Data::Registry {

const QVector<Entry> &entries()
{
    static const QVector<Entry> table{
        streamOnly<AuthMethod>("Data::AuthMethod"),
        streamOnly<Blob>("Data::Blob"),
        list<BlobList>("Data::BlobList"),
        streamOnly<Common>("Data::Common"),
        record<StringMap>("Data::StringMap"),
        beforeMain(record<Request>("Data::Request")),
        beforeMain(record<Response>("Data::Response")),
        record<StreamConfig>("Data::StreamConfig"),
        bytes(),
        variantHashList(),

        // patients, users, clinics, appointments and the link's own records

        // billing and referrals

        // drugs, prescriptions, treatment plans, materials, rooms and messages
    };
    return table;
}

const QVector<Entry> &citoEntries()
{
    static const QVector<Entry> table{};
    return table;
}

} // namespace Data::Registry
