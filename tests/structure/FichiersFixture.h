#pragma once
// Shared set-up of the tests of structure files, their check and correction and the generation,
// on the structure tests' set-up: the program folder emptied before and after each test.

#include "FichiersOutils.h"
#include "StructureFixture.h"

#include "structure/FichierStructure.h"
#include "structure/basStructureControle.h"
#include "structure/basStructureGeneration.h"
#include "structure/dlgStructure.h"
#include "structure/frmStructureCorriger.h"

#include <QPlainTextEdit>
#include <QTableView>

namespace structuretest {

using namespace fichierstest;

class FichiersTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        NettoyerProgramme();
        orv::gErreurs.clear();
    }
    void TearDown() override {
        StructureTest::TearDown();
        NettoyerProgramme();
    }
    static QStringList Dossier() { return DossierProgramme(); }

    // Writes the structure of gDB as Ctrl+C does, the save dialog answering `reponse`.
    void Ecrire(const QString& reponse) {
        prompts->fileAnswers.push_back(reponse);
        orv::StructureEcrire();
    }

    orv::frmStructureCorriger& corriger() { return orv::Default<orv::frmStructureCorriger>(); }
    orv::dlgStructure& choix() { return orv::Default<orv::dlgStructure>(); }
    // The correction window's text, one report line a line.
    QString TexteCorrections() { return corriger().txtCorrections->toPlainText(); }
};

}  // namespace structuretest
