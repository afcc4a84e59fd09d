// The German messages the program ends with when it cannot start, in one
// place so that the program and the admin tool `pellmor-konf` say the same.
#pragma once

namespace pellmor::messages {

inline constexpr const char* kNoProvider = "Es wurde kein Provider gewählt !\n\r";
inline constexpr const char* kWrongPlatform =
    "Die Anwendung wurde nicht in einer Windows NT, 2000 oder XP-Umgebung gestartet !\n\r";
inline constexpr const char* kNoConnectionString =
    "Die Connection konnte nicht aufgebaut werden ! Sie\n\rhaben keinen gültigen ConnectionString definiert !\n\r";
inline constexpr const char* kDatabaseFailure =
    "Es ist ein schwerwiegender DB-Zugriffsfehler zur Datenbank aufgetreten ! \n\r";
inline constexpr const char* kInputOutputFailure =
    "Es ist ein schwerwiegender DB-In-/Out-Fehler zur Datenbank aufgetreten ! \n\r";
inline constexpr const char* kConnectionFailure =
    "Es ist ein schwerwiegender Connection-Fehler zur Datenbank aufgetreten ! \n\r";
inline constexpr const char* kDateFormatFailure =
    "Es ist ein schwerwiegender Fehler bei der Datumformatierung aufgetreten ! \n\r";
inline constexpr const char* kNoTypes = "0 Init Datasets found. Error! \n\r";
inline constexpr const char* kNoDataTables = "0 Data Tables found. Error! \n\r";

} // namespace pellmor::messages
