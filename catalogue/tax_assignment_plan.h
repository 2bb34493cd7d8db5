#pragma once

#include "catalogue/report_catalogue.h"
#include "store/organization_records.h"
#include "store/report_records.h"

#include <QList>
#include <QStringList>

// Which reports of the directory an organisation files by its tax systems, by whether it is an
// individual entrepreneur and by the catalogue's rules: a legal entity files the employer
// reports; an entrepreneur's are offered unticked, as not every entrepreneur employs anyone.
namespace tax_assignment_plan {

enum class PersonKind { Unknown, Organisation, Entrepreneur };

// By the INN: 10 digits a legal entity, 12 digits an individual entrepreneur.
PersonKind personKindOf(const QString& inn);
QString personKindText(PersonKind kind);

// BUH_TAX_SYSTEM_MAIN 0 ОСНО, 1 and 2 УСН, 3 ЕСХН; BUH_TAX_SYSTEM_ADDIT 1 the patent. ЕНВД
// (additional 0) ended in 2021 and files nothing.
QList<report_catalogue::TaxSystem> taxSystemsOf(const QVariant& main, const QVariant& addit);
QString taxSystemsText(const QList<report_catalogue::TaxSystem>& taxes);

enum class Offer { No, Ticked, Unticked };
Offer offerOf(const report_catalogue::Entry& entry, PersonKind kind,
              const QList<report_catalogue::TaxSystem>& taxes);

struct Candidate {
    report_catalogue::Entry entry;
    store::reports::Record report;
    bool ticked = true;
    QString why; // "УСН", "работодатель", "все организации"
};

struct Plan {
    store::organizations::Record organisation;
    PersonKind kind = PersonKind::Unknown;
    QList<report_catalogue::TaxSystem> taxes;
    QList<Candidate> offered;  // to assign and switch on
    QList<Candidate> assigned; // already assigned: left as they are
    QStringList missing;       // reports that apply but the directory cannot give

    QList<int> tickedReportIds() const;
};

// kind: the organisation's, or the user's answer when its INN does not tell.
Plan plan(const report_catalogue::Catalogue& catalogue,
          const store::organizations::Record& organisation, PersonKind kind,
          const QList<store::reports::Record>& directory, const QList<int>& assignedReportIds);

} // namespace tax_assignment_plan
