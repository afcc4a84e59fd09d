// The data module: the program's one database connection and the named
// datasets and data sources that the dialogs share. It has no behaviour of its
// own; each dialog sets the query texts of its datasets and opens them.
#pragma once

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/bind/DataSource.h"

#include <QObject>

class TDbAccess : public QObject {
    Q_OBJECT

public:
    explicit TDbAccess(QObject* parent = nullptr);
    ~TDbAccess() override;

    // Never used: the connection string from konf.ini replaces it before the
    // first open.
    static constexpr const char* kStoredConnectionString =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=pellmor-test.mdb;Mode=Share Deny None;"
        "Persist Security Info=False;Jet OLEDB:Database Password=\"\"";
    // The details join, stored in ADODataSetDyn2 and ADODataSet2Cross.
    static constexpr const char* kStoredJoinText =
        "SELECT EABL_EABLG_EANL.ANLAGE, EABL_EABLG_EANL.SPARTE, EABL_EABLG_EANL.ABLBELNR, "
        "EABL_EABLG_EANL.ABLESTYP, EABL_EABLG_EANL.ISTABLART, te614.TEXT40 FROM EABL_EABLG_EANL "
        "LEFT JOIN te614 ON EABL_EABLG_EANL.ABLESTYP = te614.ABLESART";

    pellmor::data::Connection ADOConnection1;

    pellmor::data::Dataset ADODataSetDyn1;
    pellmor::data::Dataset ADODataSetMassnahmen;
    pellmor::data::Dataset ADODataSetDyn2;
    pellmor::data::Dataset ADODataSetObj2;
    pellmor::data::Dataset ADODataSetP1;
    pellmor::data::Dataset ADODataSetP2;
    pellmor::data::Dataset ADODataSetP3;
    pellmor::data::Dataset ADODataSet2Cross;
    pellmor::data::Dataset ADODataSetObj1;

    pellmor::data::DataSource DataSourceDyn1;
    pellmor::data::DataSource DataSourceMassnahmen;
    pellmor::data::DataSource DataSourceDyn2;
    pellmor::data::DataSource DataSourceObj2;
    pellmor::data::DataSource DataSourceP1;
    pellmor::data::DataSource DataSourceP2;
    pellmor::data::DataSource DataSourceP3;
    pellmor::data::DataSource DataSource2Cross;
    pellmor::data::DataSource DataSourceObj1;
};

// The process-wide reference to the one data module; empty until it exists.
extern TDbAccess* DbAccess;
