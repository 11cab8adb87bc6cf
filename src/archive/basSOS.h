#pragma once
// The support archive's routines: naming and closing the archive, listing its entries into the
// window's list, adding the selected database to it, and the messages of the zip component's
// return codes.

#include "platform/ZipComposant.h"

#include <QPointer>
#include <QString>
#include <functional>

class QTreeWidget;

namespace orv {

// The zip component and the list of entries of the support archive window (set by its load).
extern QPointer<ZipComposant> gZip;
extern QPointer<QTreeWidget> gListeZip;
// Full path of the archive in use; "" until one is named.
extern QString gFichierZip;
// Folder of the file to add, with its final "/" (set before each compression).
extern QString gDossierBase;

// Names the archive in use and lists it when the file exists.
void FichierZipDefinir(const QString& nom);
QString FichierZipLire();
// Closes the archive in the component and empties the list.
void ZipFermer();
// Reads the archive's directory and lists its entries.
void ZipLister();
// Adds the file `fichier` of gDossierBase to the archive; true when the archive was created
// (when needed), the file added and the archive written.
bool ZipCompresser(const QString& fichier);
// Shows the message of a non-zero return code of the component; true when one was shown.
bool ZipErreur(int code);
// Called after a successful compression.
void CompressionTerminee();

// True while a listing or a compression runs (the window then ignores its buttons and close box).
bool ZipOccupe();

// Formats of the list's columns: a size in kilobytes ("1 205 633Ko") and a modification time
// ("07/03/2008  09:05:00").
QString TailleFormater(quint64 octets);
QString DateFormater(const ZipEntree& entree);

// The drive of a path ("C:" of "C:/Bases/"), "" for a path without one.
QString LecteurDe(const QString& chemin);

// The support folder "Assistance" of the program folder, and the support archive in it.
QString DossierAssistance();
QString CheminArchiveSOS();

// The selected database's full path, as the database layer holds it. The main window connects
// it once to the database layer's selection: setSourceBase([] { return orv::gBase; }).
void setSourceBase(std::function<QString()> source);
QString BaseSelectionnee();

}  // namespace orv
