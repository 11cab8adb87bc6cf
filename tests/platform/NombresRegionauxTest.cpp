// Numbers read and written by the regional settings: what reads as a number, what is refused,
// and the engine's form given back.
#include "platform/NombresRegionaux.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

const QLocale kFrancais(QLocale::French, QLocale::France);
const QLocale kAmericain(QLocale::English, QLocale::UnitedStates);
const QLocale kAllemand(QLocale::German, QLocale::Germany);

TEST(NombresRegionaux, WhatReadsAsANumberAndItsEngineForm) {
    const QString espace(QChar(0x00A0)), fine(QChar(0x202F));
    const struct {
        const char* nom;
        const QLocale& regional;
        QString texte;
        const char* moteur;  // nullptr: refused
    } cas[] = {
        {"decimal comma", kFrancais, "1250,5", "1250.5"},
        {"grouped by a space", kFrancais, "1 250,5", "1250.5"},
        {"grouped by the settings' narrow no-break space", kFrancais, "1" + fine + "250,5", "1250.5"},
        {"grouped by a no-break space", kFrancais, "1" + espace + "250" + espace + "000", "1250000"},
        {"two groups", kFrancais, "12 345 678,25", "12345678.25"},
        {"signs", kFrancais, "-3", "-3"},
        {"plus sign", kFrancais, "+3,5", "+3.5"},
        {"exponent", kFrancais, "1,5e-3", "1.5E-3"},
        {"decimals only", kFrancais, ",5", ".5"},
        {"the engine's point", kFrancais, "1.5", "1.5"},
        {"blanks around kept", kFrancais, " 2 ", " 2 "},
        {"1 2 is no number", kFrancais, "1 2", nullptr},
        {"a group of two", kFrancais, "12 34", nullptr},
        {"a group of four", kFrancais, "1 2345", nullptr},
        {"a first group of four", kFrancais, "1234 567", nullptr},
        {"two blanks", kFrancais, "1  250", nullptr},
        {"a group after the decimal mark", kFrancais, "1,250 5", nullptr},
        {"grouped by a point", kFrancais, "1.250,5", nullptr},
        {"two decimal marks", kFrancais, "1,2,3", nullptr},
        {"a currency sign", kFrancais, "12 €", nullptr},
        {"a word", kFrancais, "abc", nullptr},
        {"empty", kFrancais, "", nullptr},
        {"blanks only", kFrancais, "   ", nullptr},
        {"a sign alone", kFrancais, "-", nullptr},
        {"two signs", kFrancais, "--1", nullptr},
        {"an exponent without digits", kFrancais, "1e", nullptr},
        {"too large", kFrancais, "1e400", nullptr},
        {"American grouping", kAmericain, "1,250.5", "1250.5"},
        {"American comma is a group", kAmericain, "1,5", nullptr},
        {"American point", kAmericain, "0.25", "0.25"},
        {"German grouping", kAllemand, "1.250,5", "1250.5"},
        {"German point is a group", kAllemand, "1.5", nullptr},
        {"German comma", kAllemand, "1,5", "1.5"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::optional<QString> moteur = orv::NombreMoteur(c.texte, c.regional);
        const std::optional<double> valeur = orv::LireNombre(c.texte, c.regional);
        if (!c.moteur) {
            EXPECT_FALSE(moteur.has_value()) << moteur.value_or(QString()).toStdString();
            EXPECT_FALSE(valeur.has_value());
            continue;
        }
        ASSERT_TRUE(moteur.has_value());
        EXPECT_EQ(moteur->toStdString(), c.moteur);
        ASSERT_TRUE(valeur.has_value());
        EXPECT_EQ(*valeur, QLocale::c().toDouble(moteur->trimmed()));
    }
}

TEST(NombresRegionaux, WrittenAsTheSettingsWriteThemAndReadBack) {
    const struct {
        double valeur;
        bool simple;
        const QLocale& regional;
        const char* texte;
    } cas[] = {
        {1250.5, false, kFrancais, "1250,5"},   {5.75, false, kFrancais, "5,75"},      {-0.125, false, kFrancais, "-0,125"},
        {1250, false, kFrancais, "1250"},       {1234567, false, kFrancais, "1234567"}, {0.1, false, kFrancais, "0,1"},
        {1.0 / 3, true, kFrancais, "0,3333333"}, {1250.5, false, kAmericain, "1250.5"}, {1250.5, false, kAllemand, "1250,5"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        const QString texte = orv::TexteNombre(c.valeur, c.simple, c.regional);
        EXPECT_EQ(texte.toStdString(), c.texte);
        const std::optional<double> relu = orv::LireNombre(texte, c.regional);
        ASSERT_TRUE(relu.has_value());
        if (!c.simple) EXPECT_EQ(*relu, c.valeur);
    }
    // Beyond the whole numbers shown without exponent, the exponent reads back too.
    for (const double d : {1e20, 1.5e-7}) {
        const std::optional<double> relu = orv::LireNombre(orv::TexteNombre(d, false, kFrancais), kFrancais);
        ASSERT_TRUE(relu.has_value()) << orv::TexteNombre(d, false, kFrancais).toStdString();
        EXPECT_DOUBLE_EQ(*relu, d);
    }
}

}  // namespace
