// The CSV writer. The records are read on the calling thread, the only one that touches the
// engine; their values go in small batches to a second thread, which makes the lines, encodes them
// and writes them. At most a few batches wait between the two, so that memory stays the same
// whatever the number of records.
#include "data/clsExport.h"

#include "platform/Prompts.h"
#include "session/Fenetre.h"
#include "session/basOrvaneDB.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTime>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orv {

namespace {

const QString kTitreExport = QStringLiteral("Export CSV");
const QString kCompte = QStringLiteral("compte");
const QString kCompte1 = QStringLiteral("compte1");
const QString kCrLf = QStringLiteral("\r\n");
const QString kEntree = QStringLiteral("[ENTREE]");
const QString kErreurAcces = QStringLiteral("Erreur d'accès au chemin/fichier");
// The text made is encoded and written in pieces of about this many characters.
constexpr qsizetype kMorceau = 1 << 16;
// Records handed to the writing thread at a time, and batches that may wait for it.
constexpr int kLot = 2048;
constexpr size_t kLotsEnAttente = 4;

std::function<void(qint64)>& panne() {
    static std::function<void(qint64)> hook;
    return hook;
}

// Text being made, in UTF-16, appended to without the checks of a QString at each piece.
class Texte {
public:
    qsizetype size() const { return qsizetype(taille_); }
    QStringView vue(qsizetype debut = 0) const { return QStringView(donnees_.data() + debut, qsizetype(taille_) - debut); }
    void clear() { taille_ = 0; }
    void truncate(qsizetype n) { taille_ = size_t(n); }
    void chop(qsizetype n) { taille_ -= std::min(taille_, size_t(n)); }

    void append(QStringView s) {
        char16_t* p = place(s.size());
        if (!s.isEmpty()) std::memcpy(p, s.utf16(), size_t(s.size()) * sizeof(char16_t));
    }
    void append(QChar c) { *place(1) = c.unicode(); }
    void latin1(const char* s, qsizetype n) {
        char16_t* p = place(n);
        for (qsizetype i = 0; i < n; ++i) p[i] = char16_t(static_cast<unsigned char>(s[i]));
    }

private:
    char16_t* place(qsizetype n) {
        if (taille_ + size_t(n) > donnees_.size()) donnees_.resize(std::max(donnees_.size() * 2, taille_ + size_t(n) + 256));
        char16_t* p = donnees_.data() + taille_;
        taille_ += size_t(n);
        return p;
    }
    std::vector<char16_t> donnees_;
    size_t taille_ = 0;
};

// A value as the reading thread hands it over: what the writing thread needs to write it, with
// nothing that the two threads would share. The characters of a text are in its batch.
struct Cellule {
    enum Kind : quint8 { Rien, Chaine, Booleen, Entier, Reel, Date } kind = Rien;
    qint64 entier = 0;       // Booleen, Entier; Date: the day (julian day number)
    double reel = 0;         // Reel
    qsizetype debut = 0;     // Chaine: where its characters start; Date: milliseconds into the day
    qsizetype longueur = 0;  // Chaine: how many characters
};

// Records handed over at once: their values one after the other, and the texts' characters.
struct Lot {
    std::vector<Cellule> cellules;
    Texte textes;

    void clear() {
        cellules.clear();
        textes.clear();
    }
    QStringView texte(const Cellule& c) const { return textes.vue(c.debut).left(c.longueur); }

    // A value read from the set: Null, a value that cannot be read and one that has no text form
    // (a binary) are written empty.
    void ajouter(const QVariant& v) {
        Cellule& c = cellules.emplace_back();
        switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
            case QMetaType::UnknownType:
            case QMetaType::QByteArray: break;
            case QMetaType::QString: chaine(c, *static_cast<const QString*>(v.constData())); break;
            case QMetaType::Bool:
                c.kind = Cellule::Booleen;
                c.entier = v.toBool();
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                c.kind = Cellule::Entier;
                c.entier = v.toLongLong();
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                c.kind = Cellule::Reel;
                c.reel = v.toDouble();
                break;
            case QMetaType::QDateTime: {
                const QDateTime& dt = *static_cast<const QDateTime*>(v.constData());
                c.kind = Cellule::Date;
                c.entier = dt.date().toJulianDay();
                c.debut = dt.time().msecsSinceStartOfDay();
                break;
            }
            default:
                if (v.canConvert<QString>()) chaine(c, v.toString());
                break;
        }
    }

private:
    void chaine(Cellule& c, const QString& s) {
        c.kind = Cellule::Chaine;
        c.debut = textes.size();
        c.longueur = s.size();
        textes.append(s);
    }
};

// The text form of values as the user's regional settings write them: the decimal separator and
// the short date of the locale in use (the year always with its four digits), 24-hour times with
// seconds, "Vrai" and "Faux". A date at midnight shows its date alone, a time on 30/12/1899 its
// time alone.
class FormeRegionale {
public:
    explicit FormeRegionale(const QLocale& locale) : locale_(locale) {
        virgule_ = locale.decimalPoint();
        moins_ = locale.negativeSign();
        formatDate_ = locale.dateFormat(QLocale::ShortFormat);
        // A year of two digits loses its century in a file meant to be read back.
        if (!formatDate_.contains(QLatin1String("yyyy"))) formatDate_.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        rapide_ = compiler(formatDate_);
        for (int m = 1; m <= 12; ++m) {
            moisCourts_[m - 1] = locale.monthName(m, QLocale::ShortFormat);
            moisLongs_[m - 1] = locale.monthName(m, QLocale::LongFormat);
        }
        for (int j = 1; j <= 7; ++j) {
            joursCourts_[j - 1] = locale.dayName(j, QLocale::ShortFormat);
            joursLongs_[j - 1] = locale.dayName(j, QLocale::LongFormat);
        }
    }

    // Appends the text of a value that is no text (a number, a date, a boolean).
    void ecrire(const Cellule& c, int type, Texte& out) const {
        switch (c.kind) {
            case Cellule::Booleen: c.entier ? out.latin1("Vrai", 4) : out.latin1("Faux", 4); break;
            case Cellule::Entier: entier(c.entier, out); break;
            case Cellule::Reel: reel(c.reel, type == engine::dbSingle ? 7 : 15, out); break;
            case Cellule::Date: dateHeure(c.entier, c.debut, out); break;
            default: break;
        }
    }

private:
    // The short date's pieces: a number of a given width (day, month, year), a name of a month
    // or a day, or a literal text.
    struct Piece {
        enum Kind { Jour, Mois, Annee, MoisCourt, MoisLong, JourCourt, JourLong, Texte } kind;
        int largeur = 0;
        QString texte;
    };

    // Reads a date format made of d to dddd, M to MMMM, yyyy and literal texts; false for any
    // other, which the locale then writes itself.
    bool compiler(const QString& format) {
        pieces_.clear();
        for (qsizetype i = 0; i < format.size();) {
            const QChar c = format[i];
            qsizetype n = 1;
            while (i + n < format.size() && format[i + n] == c) ++n;
            if (c == QLatin1Char('d') || c == QLatin1Char('M')) {
                const bool jour = c == QLatin1Char('d');
                if (n > 4) return false;
                const Piece::Kind kinds[] = {jour ? Piece::Jour : Piece::Mois, jour ? Piece::Jour : Piece::Mois,
                                             jour ? Piece::JourCourt : Piece::MoisCourt, jour ? Piece::JourLong : Piece::MoisLong};
                pieces_.push_back({kinds[n - 1], int(n), {}});
                i += n;
            } else if (c == QLatin1Char('y')) {
                if (n != 4) return false;
                pieces_.push_back({Piece::Annee, 4, {}});
                i += n;
            } else if (c == QLatin1Char('\'')) {
                const qsizetype fin = format.indexOf(QLatin1Char('\''), i + 1);
                if (fin < 0) return false;
                pieces_.push_back({Piece::Texte, 0, fin == i + 1 ? QStringLiteral("'") : format.mid(i + 1, fin - i - 1)});
                i = fin + 1;
            } else if (c.isLetter()) {
                return false;
            } else {
                pieces_.push_back({Piece::Texte, 0, QString(c)});
                ++i;
            }
        }
        return true;
    }

    static void chiffres(int valeur, int largeur, Texte& out) {
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, valeur);
        for (int k = int(r.ptr - buf); k < largeur; ++k) out.append(QLatin1Char('0'));
        out.latin1(buf, r.ptr - buf);
    }

    void entier(qint64 valeur, Texte& out) const {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, valeur);
        const char* debut = buf;
        if (valeur < 0) {
            out.append(moins_);
            ++debut;
        }
        out.latin1(debut, r.ptr - debut);
    }

    // Significant digits as a number's standard text: 12,5 / 1E+20 / 1,5E-05.
    void reel(double valeur, int precision, Texte& out) const {
        if (!std::isfinite(valeur)) {
            out.append(QString::number(valeur));
            return;
        }
        char buf[48];
        const auto r = std::to_chars(buf, buf + sizeof buf, valeur, std::chars_format::general, precision);
        for (const char* p = buf; p < r.ptr; ++p) {
            switch (*p) {
                case '.': out.append(virgule_); break;
                case '-': p == buf ? out.append(moins_) : out.append(QLatin1Char('-')); break;
                case 'e': out.append(QLatin1Char('E')); break;
                default: out.append(QLatin1Char(*p)); break;
            }
        }
    }

    void date(const QDate& d, Texte& out) const {
        if (!rapide_) {
            out.append(locale_.toString(d, formatDate_));
            return;
        }
        int annee = 0, mois = 0, jour = 0;
        d.getDate(&annee, &mois, &jour);
        for (const Piece& p : pieces_) {
            switch (p.kind) {
                case Piece::Jour: chiffres(jour, p.largeur, out); break;
                case Piece::Mois: chiffres(mois, p.largeur, out); break;
                case Piece::Annee: chiffres(annee, p.largeur, out); break;
                case Piece::MoisCourt: out.append(moisCourts_[mois - 1]); break;
                case Piece::MoisLong: out.append(moisLongs_[mois - 1]); break;
                case Piece::JourCourt: out.append(joursCourts_[d.dayOfWeek() - 1]); break;
                case Piece::JourLong: out.append(joursLongs_[d.dayOfWeek() - 1]); break;
                case Piece::Texte: out.append(p.texte); break;
            }
        }
    }

    static void heure(qsizetype ms, Texte& out) {
        const int secondes = int(ms / 1000);
        chiffres(secondes / 3600, 2, out);
        out.append(QLatin1Char(':'));
        chiffres(secondes / 60 % 60, 2, out);
        out.append(QLatin1Char(':'));
        chiffres(secondes % 60, 2, out);
    }

    void dateHeure(qint64 jour, qsizetype ms, Texte& out) const {
        static const qint64 kOrigine = QDate(1899, 12, 30).toJulianDay();
        if (jour == kOrigine && ms != 0) return heure(ms, out);
        date(QDate::fromJulianDay(jour), out);
        if (ms == 0) return;
        out.append(QLatin1Char(' '));
        heure(ms, out);
    }

    QLocale locale_;
    QString virgule_, moins_, formatDate_;
    bool rapide_ = false;
    std::vector<Piece> pieces_;
    QString moisCourts_[12], moisLongs_[12], joursCourts_[7], joursLongs_[7];
};

QStringView SansBlancs(QStringView s) {
    qsizetype debut = 0, fin = s.size();
    while (debut < fin && s[debut] == QLatin1Char(' ')) ++debut;
    while (fin > debut && s[fin - 1] == QLatin1Char(' ')) --fin;
    return s.mid(debut, fin - debut);
}

// What makes the lines: the fields' delimiters, the separator, their replacements and the joined
// pair.
struct Format {
    QString separateur, remplaceSepar, delimiteurTexte, remplaceTexte;
    std::vector<QString> delimiteurs;  // per field: the text delimiter, or nothing
    std::vector<int> types;
    qsizetype joint = -1;               // the "compte" of the joined pair, or none
};

// Makes the lines of the file from the values of records (one value per field, in order).
class Lignes {
public:
    Lignes(Format format, const QLocale& locale) : f_(std::move(format)), forme_(locale) {
        // One pass over a value finds its delimiters, separators and carriage returns when each
        // is a single character other than a blank.
        auto simple = [](const QString& s) { return s.size() == 1 && s[0] != QLatin1Char(' '); };
        rapide_ = simple(f_.separateur) || f_.separateur.isEmpty();
        for (const QString& d : f_.delimiteurs) rapide_ = rapide_ && (d.isEmpty() || simple(d));
        rapide_ = rapide_ && (f_.delimiteurTexte.isEmpty() || simple(f_.delimiteurTexte));
    }

    // The header: the field names written and cleaned as the values of Text fields are, so that
    // its cells always stand over the values' ("Nom;x" as "Nom,x").
    void entete(const QStringList& noms, Texte& out) const {
        const qsizetype debut = out.size();
        bool retour = false;
        for (qsizetype i = 0; i < noms.size(); ++i) {
            out.append(f_.delimiteurTexte);
            valeur(noms[i], f_.delimiteurTexte, out, retour);
            out.append(f_.delimiteurTexte);
            if (i != f_.joint) out.append(f_.separateur);
        }
        finir(debut, retour, out);
    }

    // The line of the record whose values start at `premiere` in the batch.
    void ligne(const Lot& lot, size_t premiere, Texte& out) {
        const qsizetype debut = out.size();
        bool retour = false;  // a carriage return in the line
        const size_t n = f_.delimiteurs.size();
        for (size_t i = 0; i < n; ++i) {
            const QString& D = f_.delimiteurs[i];
            out.append(D);
            const Cellule& c = lot.cellules[premiere + i];
            if (c.kind == Cellule::Chaine) {
                valeur(lot.texte(c), D, out, retour);
            } else if (c.kind != Cellule::Rien) {
                tampon_.clear();
                forme_.ecrire(c, f_.types[i], tampon_);
                valeur(tampon_.vue(), D, out, retour);
            }
            out.append(D);
            if (qsizetype(i) != f_.joint) out.append(f_.separateur);
        }
        finir(debut, retour, out);
    }

private:
    // Ends the line begun at `debut`: its last separator cut off, every line break inside it
    // turned into [ENTREE] (the record stays on one line), then CR LF.
    void finir(qsizetype debut, bool retour, Texte& out) const {
        out.chop(f_.separateur.size());
        if (retour && out.vue(debut).contains(kCrLf)) {
            QString l = out.vue(debut).toString();
            l.replace(kCrLf, kEntree);
            out.truncate(debut);
            out.append(l);
        }
        out.append(kCrLf);
    }

    // Appends the cleaned text of a value: empty for blanks only or a leading code 0; else each
    // delimiter replaced, the blanks at both ends cut, then each separator replaced.
    void valeur(QStringView s, const QString& D, Texte& out, bool& retour) const {
        if (s.isEmpty() || s.front().unicode() == 0) return;
        const QStringView nette = SansBlancs(s);
        if (nette.isEmpty()) return;
        if (rapide_) {
            const char16_t d = D.isEmpty() ? 0 : D[0].unicode(), sep = f_.separateur.isEmpty() ? 0 : f_.separateur[0].unicode();
            bool aD = false, aSep = false;
            for (const QChar c : nette) {
                const char16_t u = c.unicode();
                aD |= d && u == d;
                aSep |= sep && u == sep;
                retour |= u == u'\r';
            }
            if (!aD && !aSep) return out.append(nette);
        }
        QString t = s.toString();
        if (!D.isEmpty()) t.replace(D, f_.remplaceTexte);
        t = SansBlancs(t).toString();
        if (!f_.separateur.isEmpty()) t.replace(f_.separateur, f_.remplaceSepar);
        retour |= t.contains(QLatin1Char('\r'));
        out.append(t);
    }

    Format f_;
    FormeRegionale forme_;
    bool rapide_ = false;
    Texte tampon_;
};

// The file being written: UTF-8 text under a temporary name until Valider puts it in the place
// of the target.
class FichierCSV {
public:
    explicit FichierCSV(const QString& chemin) : chemin_(chemin), fichier_(chemin) {
        fichier_.setDirectWriteFallback(false);
        const QFileInfo info(chemin);
        if (chemin.isEmpty()) ErreurFichier(75, kErreurAcces, {}, QStringLiteral("aucun fichier n'est indiqué"));
        if (info.isDir()) ErreurFichier(75, kErreurAcces, chemin, CauseSysteme(EISDIR));
        if (fichier_.open(QIODevice::WriteOnly)) return;
        const int cause = errno;
        if (!info.absoluteDir().exists()) ErreurFichier(76, QStringLiteral("Chemin d'accès introuvable"), chemin);
        ErreurFichier(75, kErreurAcces, chemin, CauseSysteme(cause));
    }
    ~FichierCSV() {
        // Not put in place: the temporary file goes and the earlier file stays.
        if (fichier_.isOpen()) fichier_.cancelWriting();
    }

    // Writes the text made so far and empties it.
    void ecrire(Texte& texte) {
        if (texte.size() == 0) return;
        octets_.resize(encodeur_.requiredSpace(texte.size()));
        const char* fin = encodeur_.appendToBuffer(octets_.data(), texte.vue());
        const qint64 n = fin - octets_.constData();
        texte.clear();
        if (fichier_.write(octets_.constData(), n) != n) {
            const int cause = errno;
            ErreurFichier(61, QStringLiteral("Disque plein"), chemin_, CauseSysteme(cause));
        }
    }
    // Puts the file in the place of the target. What the file's buffer still holds is written
    // first: a commit does not look at what its own flush says, and would put a cut file in place.
    void Valider() {
        if (!fichier_.flush()) {
            const int cause = errno;
            fichier_.cancelWriting();
            ErreurFichier(61, QStringLiteral("Disque plein"), chemin_, CauseSysteme(cause));
        }
        if (fichier_.commit()) return;
        const int cause = errno;
        if (fichier_.error() == QFileDevice::RenameError) ErreurFichier(75, kErreurAcces, chemin_, CauseSysteme(cause));
        ErreurFichier(61, QStringLiteral("Disque plein"), chemin_, CauseSysteme(cause));
    }

private:
    QString chemin_;
    QSaveFile fichier_;
    QByteArray octets_;
    QStringEncoder encodeur_{QStringEncoder::Utf8};
};

// The second thread: takes batches of records, makes their lines and writes them, then gives the
// batches back to be filled again. Its first error stops it and comes back to the reading thread
// at its next batch, or at the end.
class Redaction {
public:
    Redaction(Lignes& lignes, FichierCSV& fichier, Texte&& debut, size_t champs)
        : lignes_(lignes), fichier_(fichier), texte_(std::move(debut)), champs_(champs), fil_([this] { executer(); }) {}
    // Left without finir (the reading failed): what waits is dropped.
    ~Redaction() { arreter(true); }

    // An empty batch: one given back, or a new one.
    Lot prendre() {
        std::lock_guard<std::mutex> verrou(m_);
        if (libres_.empty()) return {};
        Lot lot = std::move(libres_.back());
        libres_.pop_back();
        return lot;
    }
    // Hands a batch over, waiting while too many are waiting; raises the writer's error.
    void remettre(Lot&& lot) {
        std::unique_lock<std::mutex> verrou(m_);
        place_.wait(verrou, [this] { return attente_.size() < kLotsEnAttente || erreur_; });
        if (erreur_) std::rethrow_exception(erreur_);
        attente_.push_back(std::move(lot));
        pret_.notify_one();
    }
    // Waits for every line to be written; raises the writer's error.
    void finir() {
        arreter(false);
        if (erreur_) std::rethrow_exception(erreur_);
    }

private:
    void arreter(bool abandon) {
        {
            std::lock_guard<std::mutex> verrou(m_);
            fini_ = true;
            if (abandon) attente_.clear();
        }
        pret_.notify_one();
        if (fil_.joinable()) fil_.join();
    }

    void executer() {
        try {
            for (;;) {
                Lot lot;
                {
                    std::unique_lock<std::mutex> verrou(m_);
                    pret_.wait(verrou, [this] { return !attente_.empty() || fini_; });
                    if (attente_.empty()) break;
                    lot = std::move(attente_.front());
                    attente_.pop_front();
                }
                place_.notify_one();
                for (size_t r = 0; r + champs_ <= lot.cellules.size(); r += champs_) {
                    lignes_.ligne(lot, r, texte_);
                    if (texte_.size() >= kMorceau) fichier_.ecrire(texte_);
                }
                lot.clear();
                std::lock_guard<std::mutex> verrou(m_);
                libres_.push_back(std::move(lot));
            }
            fichier_.ecrire(texte_);
        } catch (...) {
            std::lock_guard<std::mutex> verrou(m_);
            erreur_ = std::current_exception();
            attente_.clear();
        }
        place_.notify_all();
    }

    Lignes& lignes_;
    FichierCSV& fichier_;
    Texte texte_;
    const size_t champs_;
    std::mutex m_;
    std::condition_variable pret_, place_;
    std::deque<Lot> attente_;
    std::vector<Lot> libres_;
    bool fini_ = false;
    std::exception_ptr erreur_;
    std::thread fil_;
};

}  // namespace

void setPanneExport(std::function<void(qint64)> hook) { panne() = std::move(hook); }

bool clsExport::ExportCSV(engine::Recordset& i_rs) {
    if (Champs.isEmpty()) {
        MsgBox(QStringLiteral("Vous n'avez pas sélectionné de champs à exporter"));
        return false;
    }
    // The hourglass until the end; a box shows with the normal pointer.
    std::optional<Sablier> sablier(std::in_place);
    Replace_Texte = Delimit_Texte == QLatin1String("\"") ? QStringLiteral("'") : QStringLiteral("\"");
    Replace_Separ = separateur == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
    std::optional<FichierCSV> fichier;
    // The records as they all stood at one moment, whatever other programs write meanwhile.
    std::optional<engine::ReadSnapshot> instant;
    try {
        const qsizetype n = Champs.size();
        const engine::Collection<engine::Field> champsJeu = i_rs.Fields();
        Format format{separateur, Replace_Separ, Delimit_Texte, Replace_Texte, {}, {}, -1};
        // The joined pair: the first "compte" followed by "compte1", by the set's own names.
        for (qsizetype i = 0; i + 1 < n && format.joint < 0; ++i) {
            const bool compte = champsJeu.Item(Champs[i]).Name() == kCompte;
            const bool compte1 = champsJeu.Item(Champs[i + 1]).Name() == kCompte1;
            if (compte && compte1) format.joint = i;
        }
        // The fields and their delimiters.
        std::vector<engine::Field> champs;
        for (const QString& nom : Champs) {
            const engine::Field f = champsJeu.Item(nom);
            champs.push_back(f);
            format.types.push_back(f.Type());
            format.delimiteurs.push_back(f.Type() == engine::dbText || f.Type() == engine::dbMemo ? Delimit_Texte : QString());
        }

        fichier.emplace(csv);
        instant.emplace(i_rs);
        // Rows the set read before that moment are read again if the file changed since.
        i_rs.Resync();
        try {
            i_rs.MoveFirst();
        } catch (const engine::EngineError& e) {
            if (e.number() != 3021) throw;
            // No record: an empty file, without the header. No lock is held while the box waits.
            instant.reset();
            sablier.reset();
            MsgBox(QStringLiteral("Pas d'enregistrements dans cette table"), MsgButtons::OK, MsgIcon::Information);
            fichier->Valider();
            return false;
        }

        Lignes lignes(std::move(format), QLocale());
        Texte debut;
        if (LigneEntete) lignes.entete(Champs, debut);
        {
            Redaction redaction(lignes, *fichier, std::move(debut), size_t(n));
            Lot lot = redaction.prendre();
            qint64 numero = 0, lus = 0;
            while (!i_rs.Eof()) {
                if (panne()) panne()(++numero);
                for (const engine::Field& f : champs) {
                    try {
                        lot.ajouter(f.Value());
                    } catch (...) {
                        // A value that cannot be read is written empty; the line goes on.
                        lot.ajouter(QVariant());
                    }
                }
                if (++lus == kLot) {
                    redaction.remettre(std::move(lot));
                    lot = redaction.prendre();
                    lus = 0;
                }
                i_rs.MoveNext();
            }
            if (lus > 0) redaction.remettre(std::move(lot));
            instant.reset();
            redaction.finir();
        }
        fichier->Valider();
        return true;
    } catch (...) {
        const ErreurInfo erreur = ErreurCourante();
        instant.reset();
        fichier.reset();
        sablier.reset();
        MessageErreur(erreur, MsgIcon::None, MsgButtons::OK, kTitreExport);
        return false;
    }
}

}  // namespace orv
