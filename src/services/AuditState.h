#pragma once

namespace zv {

// Which bills a list or a report counts by their audit: the audited ones (posted), the drafts, or all.
enum class AuditState { Audited, Draft, All };

}  // namespace zv
