/*
 * Decides which catalogue entries an organisation is offered, and whether each starts ticked.
 * personKindOf and taxSystemsOf turn the INN and the tax columns into a person kind and a tax
 * list, and offerOf rates each entry against them. plan looks the applying entries up in the
 * directory by the import's name key and splits them into offered, already assigned and missing.
 * tickedReportIds then gives the default selection.
 */
#include "catalogue/tax_assignment_plan.h"

#include "catalogue/report_import_plan.h"

#include <QHash>
#include <QRegularExpression>

namespace tax_assignment_plan {

using report_catalogue::TaxSystem;

PersonKind personKindOf(const QString& inn) {
    // Static, so the pattern is built once. The anchors require the whole trimmed text to be
    // digits, so an empty INN or one with inner spaces is Unknown.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QString text = inn.trimmed();
    if (!digits.match(text).hasMatch())
        return PersonKind::Unknown;
    // Only lengths 10 and 12 give a kind; 11 digits, for example, is Unknown.
    if (text.size() == 10)
        return PersonKind::Organisation;
    if (text.size() == 12)
        return PersonKind::Entrepreneur;
    return PersonKind::Unknown;
}

QString personKindText(PersonKind kind) {
    switch (kind) {
    case PersonKind::Organisation:
        return QStringLiteral("юридическое лицо");
    case PersonKind::Entrepreneur:
        return QStringLiteral("индивидуальный предприниматель");
    case PersonKind::Unknown:
        break;
    }
    return QStringLiteral("не известно (нет ИНН из 10 или 12 цифр)");
}

QList<TaxSystem> taxSystemsOf(const QVariant& main, const QVariant& addit) {
    QList<TaxSystem> taxes;
    // A NULL or invalid main system adds nothing, and codes outside 0–3 are ignored, so the list
    // may be empty.
    if (main.isValid() && !main.isNull()) {
        switch (main.toInt()) {
        case 0:
            taxes.append(TaxSystem::Osno);
            break;
        case 1:
        case 2:
            taxes.append(TaxSystem::Usn);
            break;
        case 3:
            taxes.append(TaxSystem::Eshn);
            break;
        default:
            break;
        }
    }
    // The patent is added alongside the main system: main 1 with additional 1 gives [Usn, Psn].
    if (addit.isValid() && !addit.isNull() && addit.toInt() == 1)
        taxes.append(TaxSystem::Psn);
    return taxes;
}

QString taxSystemsText(const QList<TaxSystem>& taxes) {
    QStringList texts;
    for (TaxSystem tax : taxes)
        texts.append(report_catalogue::taxText(tax));
    return texts.isEmpty() ? QStringLiteral("не указана") : texts.join(QStringLiteral(" + "));
}

Offer offerOf(const report_catalogue::Entry& entry, PersonKind kind,
              const QList<TaxSystem>& taxes) {
    // An Unknown kind matches neither flag, so every entry is No until a kind is given.
    const bool person = (kind == PersonKind::Organisation && entry.organisations) ||
                        (kind == PersonKind::Entrepreneur && entry.entrepreneurs);
    if (!person)
        return Offer::No;
    // Employer entries skip the tax check. They are ticked for a legal entity and unticked for an
    // entrepreneur.
    if (entry.employer)
        return kind == PersonKind::Organisation ? Offer::Ticked : Offer::Unticked;
    // An entry without taxes applies under any system, even when the organisation's list is empty.
    if (entry.taxes.isEmpty())
        return Offer::Ticked;
    // One shared system is enough: an entry [Osno, Usn] against an organisation's [Usn, Psn] is
    // Ticked.
    for (TaxSystem tax : entry.taxes) {
        if (taxes.contains(tax))
            return Offer::Ticked;
    }
    return Offer::No;
}

QList<int> Plan::tickedReportIds() const {
    QList<int> ids;
    for (const Candidate& candidate : offered) {
        if (candidate.ticked)
            ids.append(candidate.report.id);
    }
    return ids;
}

namespace {

QString whyOf(const report_catalogue::Entry& entry, PersonKind kind,
              const QList<TaxSystem>& taxes) {
    // The checks run in offerOf's order, so the reason names the rule that made the offer. For a
    // tax match it lists only the systems shared by the entry and the organisation.
    if (entry.employer)
        return kind == PersonKind::Organisation
                   ? QStringLiteral("работодатель")
                   : QStringLiteral("работодатель — если у ИП есть работники");
    if (entry.taxes.isEmpty())
        return kind == PersonKind::Organisation ? QStringLiteral("все организации")
                                                : QStringLiteral("все ИП");
    QStringList matched;
    for (TaxSystem tax : entry.taxes) {
        if (taxes.contains(tax))
            matched.append(report_catalogue::taxText(tax));
    }
    return matched.join(QStringLiteral(", "));
}

} // namespace

Plan plan(const report_catalogue::Catalogue& catalogue,
          const store::organizations::Record& organisation, PersonKind kind,
          const QList<store::reports::Record>& directory, const QList<int>& assignedReportIds) {
    Plan result;
    result.organisation = organisation;
    result.kind = kind;
    result.taxes = taxSystemsOf(organisation.taxMain, organisation.taxAddit);
    QHash<QString, store::reports::Record> byName;
    for (const store::reports::Record& report : directory)
        byName.insert(report_import_plan::nameKey(report.name), report);
    for (const report_catalogue::Entry& entry : catalogue.entries) {
        const Offer offer = offerOf(entry, kind, result.taxes);
        if (offer == Offer::No)
            continue;
        const auto found = byName.constFind(report_import_plan::nameKey(entry.name));
        if (found == byName.constEnd()) {
            result.missing.append(QStringLiteral("«%1» нет в справочнике отчётностей — загрузите "
                                                 "перечень отчётностей")
                                      .arg(entry.name));
            continue;
        }
        // The candidate is built before the checks, so the same value goes to assigned or to
        // offered.
        Candidate candidate{entry, *found, offer == Offer::Ticked,
                            whyOf(entry, kind, result.taxes)};
        // Being assigned is checked before being archived, so an assigned archived report is
        // listed as assigned, not missing.
        if (assignedReportIds.contains(found->id)) {
            result.assigned.append(candidate);
        } else if (found->archived()) {
            result.missing.append(
                QStringLiteral("«%1» в справочнике в архиве — не назначается").arg(entry.name));
        } else {
            result.offered.append(candidate);
        }
    }
    return result;
}

} // namespace tax_assignment_plan
