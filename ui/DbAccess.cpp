/*
 * Builds the data module: each dataset on the single connection ADOConnection1 with its initial
 * query text, and each data source bound to its dataset except DataSourceObj1, which is built
 * without one. The constructor then sets the provider and the stored connection string.
 */
#include "ui/DbAccess.h"

TDbAccess* DbAccess = nullptr;

namespace {
// The initial text of ADODataSetObj2, P1, P3 and Obj1. ADODataSetP2 starts with an empty text.
constexpr const char* kSelectAll = "SELECT * FROM eableablg1";
}

// ADOConnection1 is declared before the datasets, so it is constructed before they take it.
TDbAccess::TDbAccess(QObject* parent)
    : QObject(parent)
    , ADODataSetDyn1(ADOConnection1, "ADODataSetDyn1", "SELECT EABL_EABLG_EANL.ANLAGE FROM EABL_EABLG_EANL ")
    , ADODataSetMassnahmen(ADOConnection1, "ADODataSetMassnahmen", "SELECT ABLESART, TEXT40 FROM te614 ORDER BY ABLESART")
    , ADODataSetDyn2(ADOConnection1, "ADODataSetDyn2", kStoredJoinText)
    , ADODataSetObj2(ADOConnection1, "ADODataSetObj2", kSelectAll)
    , ADODataSetP1(ADOConnection1, "ADODataSetP1", kSelectAll)
    , ADODataSetP2(ADOConnection1, "ADODataSetP2", "")
    , ADODataSetP3(ADOConnection1, "ADODataSetP3", kSelectAll)
    , ADODataSet2Cross(ADOConnection1, "ADODataSet2Cross", kStoredJoinText)
    , ADODataSetObj1(ADOConnection1, "ADODataSetObj1", kSelectAll)
    , DataSourceDyn1("DataSourceDyn1", &ADODataSetDyn1)
    , DataSourceMassnahmen("DataSourceMassnahmen", &ADODataSetMassnahmen)
    , DataSourceDyn2("DataSourceDyn2", &ADODataSetDyn2)
    , DataSourceObj2("DataSourceObj2", &ADODataSetObj2)
    , DataSourceP1("DataSourceP1", &ADODataSetP1)
    , DataSourceP2("DataSourceP2", &ADODataSetP2)
    , DataSourceP3("DataSourceP3", &ADODataSetP3)
    , DataSource2Cross("DataSource2Cross", &ADODataSet2Cross)
    , DataSourceObj1("DataSourceObj1")
{
    setObjectName("DbAccess");
    DbAccess = this;
    ADOConnection1.setProvider("Provider=Microsoft.Jet.OLEDB.4.0");
    ADOConnection1.setConnectionString(kStoredConnectionString);
}

TDbAccess::~TDbAccess()
{
    // Cleared only while it still points at this instance, so destroying another instance leaves
    // the reference alone.
    if (DbAccess == this)
        DbAccess = nullptr;
}
