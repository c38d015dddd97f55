#pragma once

// The working tables that windows fill with the records they fetch themselves: bills and their
// rows, payments, bank-statement lines, contracts, the fund's limits and packages, cash desks and
// the documents of a patient. CreateTables hands these builders out under its own name.

#include "data/core/money.h"
#include "data/core/stringmap.h"
#include "data/records/appoint.h"
#include "data/stream/response.h"

#include <memory>

class QSqlQuery;

struct WorkingTables
{
    // ---- bills ----
    static void createBillsStructure();
    // Stores the bills of an answer of type 42 with their rows and writes the counters and sums
    // by state into counters; clear empties bills and bills_row first.
    static void createBillsList(const Data::Response &response, Data::StringMap &counters, bool clear);

    // ---- payments ----
    // Refills bills_payment from an answer of type 50; writes rows, total, totalBill, totalPrepay.
    static void createBillsPaymentList(const Data::Response &response, Data::StringMap &counters);
    static void createBills20022Structure();
    // Refills bills_payment_20022 from an answer of type 129.
    static void createBillsPayment20022List(const Data::Response &response);

    // ---- contracts, the fund's limits and packages, cash desks ----
    // Replaces the contracts of the appointment's patient from an answer of type 107.
    static void createContractsList(const Data::Appoint &appoint, const Data::Response &response);
    // The same writer kept for many answers (a run of bills, one patient after another): its
    // statements are made and prepared once, on the cache's connection of its first write.
    class ContractsTable
    {
    public:
        ContractsTable();
        ~ContractsTable();
        ContractsTable(const ContractsTable &) = delete;
        ContractsTable &operator=(const ContractsTable &) = delete;
        void write(const Data::Appoint &appoint, const Data::Response &response);

    private:
        std::unique_ptr<QSqlQuery> m_remove;
        std::unique_ptr<QSqlQuery> m_insert;
        std::unique_ptr<QSqlQuery> m_begin;
        std::unique_ptr<QSqlQuery> m_commit;
    };
    static void createHKStructure();
    static void createHKLimitsTable(const Data::Response &response);
    static void createHKPackageList(const Data::Response &response);
    static void createCashDeskTable(const Data::Response &response);

    // ---- documents of the appointment's patient ----
    static void createDirectiveList(const Data::Appoint &appoint, const Data::Response &response);
    static void createProofList(const Data::Appoint &appoint, const Data::Response &response);
    static void createRecipeList(const Data::Appoint &appoint, const Data::Response &response);
    static void createTVLList(const Data::Appoint &appoint, const Data::Response &response);
};
