#pragma once

namespace zv {

// Which bills a list or a report takes: the audited ones, the drafts, or both.
enum class AuditState { Audited, Draft, All };

}  // namespace zv
