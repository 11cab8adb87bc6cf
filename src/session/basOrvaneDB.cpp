#include "session/basOrvaneDB.h"

#include "engine/EngineError.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <cerrno>

namespace orv {

std::array<std::uint32_t, 2> Couleurs{0, 0};

namespace {
std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> s;
    return s;
}
QString& lastMessage() {
    static QString m;
    return m;
}
std::function<void(const QPoint&)>& menuGrille() {
    static std::function<void(const QPoint&)> afficher;
    return afficher;
}
}  // namespace

QColor CouleurVB(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

void BackColorSet(QWidget* control, std::uint32_t bgr) {
    QPalette p = control->palette();
    const QColor c = CouleurVB(bgr);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    control->setPalette(p);
    control->setAutoFillBackground(true);
}

void ForeColorSet(QWidget* control, std::uint32_t bgr) {
    QPalette p = control->palette();
    const QColor c = CouleurVB(bgr);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    control->setPalette(p);
}

QString Tag(const QWidget* control) { return control->property("Tag").toString(); }
void setTag(QWidget* control, const QString& tag) { control->setProperty("Tag", tag); }

void CouleursAppliquer(QWidget* form) {
    if (!form) return;
    const auto controls = form->findChildren<QWidget*>();
    for (QWidget* c : controls) {
        const QString tag = Tag(c);
        if (tag.isEmpty() || tag[0].toUpper() != QLatin1Char('K')) continue;
        const int index = tag[0] == QLatin1Char('K') ? 0 : 1;
        if (tag.size() < 2) continue;
        const QChar second = tag[1].toUpper();
        if (second == QLatin1Char('B')) BackColorSet(c, Couleurs[index]);
        else if (second == QLatin1Char('F')) ForeColorSet(c, Couleurs[index]);
    }
}

void MessageAfficher(const QString& msg) {
    lastMessage() = msg;
    if (sink()) sink()(msg);
}

QString MessageDernier() { return lastMessage(); }

void setMessageSink(std::function<void(const QString&)> s) { sink() = std::move(s); }

void setMenuGrille(std::function<void(const QPoint&)> afficher) { menuGrille() = std::move(afficher); }

void MenuGrilleAfficher(const QPoint& global) {
    if (menuGrille()) menuGrille()(global);
}

ErreurInfo ErreurCourante() {
    try {
        throw;
    } catch (const engine::EngineError& e) {
        return {e.number(), e.description()};
    } catch (const std::bad_alloc&) {
        return {7, QStringLiteral("Mémoire insuffisante")};
    } catch (const std::exception& e) {
        return {5, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {5, QStringLiteral("Appel de procédure ou argument incorrect")};
    }
}

void ErreurFichier(int numero, const QString& texte, const QString& path, const QString& detail) {
    QStringList entre;
    if (!path.isEmpty()) entre << QDir::toNativeSeparators(path);
    if (!detail.isEmpty()) entre << detail;
    const QString description = entre.isEmpty() ? texte : texte + QStringLiteral(" (") + entre.join(QStringLiteral(" : ")) + QLatin1Char(')');
    throw engine::EngineError(numero, description, kTitreProgramme);
}

QString CauseSysteme(int erreurSysteme) {
    switch (erreurSysteme) {
        case EACCES:
        case EPERM: return QStringLiteral("accès refusé");
        case ENOENT: return QStringLiteral("fichier ou dossier introuvable");
        case ENOTDIR: return QStringLiteral("un élément du chemin n'est pas un dossier");
        case EISDIR: return QStringLiteral("c'est un dossier");
        case ENOSPC: return QStringLiteral("plus de place sur le disque");
        case EDQUOT: return QStringLiteral("quota du disque dépassé");
        case EFBIG: return QStringLiteral("fichier trop grand");
        case EROFS: return QStringLiteral("disque en lecture seule");
        case ENAMETOOLONG: return QStringLiteral("nom trop long");
        case EIO: return QStringLiteral("erreur d'entrée/sortie");
        case EBUSY:
        case ETXTBSY: return QStringLiteral("fichier occupé");
        case EEXIST: return QStringLiteral("le fichier existe déjà");
        case EXDEV: return QStringLiteral("autre disque");
        case EMFILE:
        case ENFILE: return QStringLiteral("trop de fichiers ouverts");
        default: return QString();
    }
}

QString TexteErreur(int numero, const QString& description) {
    return QStringLiteral("Erreur ") + QString::number(numero) + vbCrLf + description;
}

MsgResult MessageErreur(int numero, const QString& description, MsgIcon icon, MsgButtons buttons, const QString& titre) {
    return MsgBox(TexteErreur(numero, description), buttons, icon, titre);
}

MsgResult MessageErreur(const ErreurInfo& erreur, MsgIcon icon, MsgButtons buttons, const QString& titre) {
    return MessageErreur(erreur.Number, erreur.Description, icon, buttons, titre);
}

void RapportErreurFeuille(const QString& procedure, int ligne, const ErreurInfo& erreur) {
    MsgBox(QStringLiteral("Feuille MDIMain - Procédure ") + procedure + QStringLiteral(" - Ligne ") + QString::number(ligne) +
           vbCrLf + QStringLiteral("Erreur : ") + QString::number(erreur.Number) + vbCrLf + erreur.Description);
}

namespace {

// Draws a simple 24x24 picture for a key.
QIcon drawPicture(const QString& key) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QString k = key.toLower();
    auto pen = [&](QColor c, qreal w = 2.5) {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    };
    if (k == "quitter") {
        p.setBrush(QColor(200, 40, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 20, 20);
        pen(Qt::white);
        p.drawLine(8, 8, 16, 16);
        p.drawLine(16, 8, 8, 16);
    } else if (k == "valider") {
        pen(QColor(20, 140, 40), 3.5);
        p.drawPolyline(QPolygon({QPoint(4, 13), QPoint(10, 19), QPoint(20, 5)}));
    } else if (k == "effacer") {
        p.setBrush(QColor(240, 180, 190));
        pen(QColor(120, 60, 70), 1.5);
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawLine(10, 8, 10, 17);
    } else if (k == "supprimer") {
        p.setBrush(QColor(180, 180, 190));
        pen(QColor(60, 60, 70), 1.5);
        p.drawRect(QRectF(6, 7, 12, 14));
        p.drawLine(4, 6, 20, 6);
        p.drawLine(10, 3, 14, 3);
    } else if (k == "aperçu" || k == "afficher") {
        pen(QColor(30, 60, 150), 2.5);
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.drawLine(14, 14, 21, 21);
    } else if (k == "imprimer") {
        p.setBrush(QColor(220, 220, 220));
        pen(QColor(60, 60, 60), 1.5);
        p.drawRect(QRectF(3, 9, 18, 9));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 6));
        p.drawRect(QRectF(7, 15, 10, 6));
    } else if (k == "selun" || k == "deselun" || k == "seltout" || k == "deseltout") {
        const bool back = k.startsWith("de");
        const bool all = k.endsWith("tout");
        pen(QColor(30, 90, 160), 2.5);
        auto arrow = [&](int x) {
            if (!back) p.drawPolyline(QPolygon({QPoint(x, 5), QPoint(x + 7, 12), QPoint(x, 19)}));
            else p.drawPolyline(QPolygon({QPoint(x + 7, 5), QPoint(x, 12), QPoint(x + 7, 19)}));
        };
        if (all) {
            arrow(4);
            arrow(12);
        } else {
            arrow(8);
        }
    } else {
        // Other pictures: the key's initial on a coloured tile.
        const uint h = qHash(k);
        p.setBrush(QColor::fromHsv(int(h % 360), 120, 200));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(2, 2, 20, 20), 4, 4);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(13);
        p.setFont(f);
        p.drawText(QRect(2, 2, 20, 20), Qt::AlignCenter, key.left(1).toUpper());
    }
    p.end();
    return QIcon(pm);
}

}  // namespace

ImageList::ImageList() {
    // The 18 pictures in their stored order; two keys are empty.
    const char* keys[] = {"Afficher", "Word", "Imprimer", "Aperçu", "Quitter", "Telephone", "", "DeselUn", "SelUn",
                          "SelTout", "", "DeSelTout", "Tarif", "Reglement", "Supprimer", "Enveloppe", "Effacer", "Valider"};
    for (const char* k : keys) {
        const QString key = QString::fromUtf8(k);
        entries_.push_back({key, drawPicture(key.isEmpty() ? QStringLiteral("?") : key)});
    }
}

QString ImageList::Key(int position) const {
    if (position < 1 || position > Count()) return {};
    return entries_[position - 1].key;
}

QIcon ImageList::Picture(int position) const {
    if (position < 1 || position > Count()) return {};
    return entries_[position - 1].icon;
}

QIcon ImageList::Picture(const QString& key) const {
    for (const auto& e : entries_)
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) return e.icon;
    return {};
}

bool ImageList::Contains(const QString& key) const {
    for (const auto& e : entries_)
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

ImageList& gImages() {
    static ImageList list;
    return list;
}

}  // namespace orv
