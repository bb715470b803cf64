#include "pg_store_database.h"

#include <cctype>
#include <charconv>
#include <iterator>
#include <optional>
#include <type_traits>

#include "common/verify.h"

namespace vel::companion {
namespace {

// Whoever takes the lock migrates; a second server starting at the same
// moment waits and then finds the schema made.
constexpr std::int64_t kMigrationLock = 0x56454C;  // "VEL"
// More than any statement of the stores has.
constexpr int kMaxParameters = 64;

// A conflict with another transaction is the caller's to retry; any other
// failure stands.
[[noreturn]] void Rethrow(const PgError& error) {
  if (error.Retryable() || error.UniqueViolation()) throw StoreConflict(error.what());
  throw error;
}

class PgTransactionBackend;

class PgStatementBackend : public StoreStatement::Backend {
 public:
  PgStatementBackend(PgTransactionBackend& transaction, std::string_view sql)
      : transaction_(transaction), sql_(PostgresParameters(sql)) {}

  void Bind(int index, StoreValue value) override {
    VEL_VERIFY_OR_DEBUG_ASSERT(index >= 1 && index <= kMaxParameters) {
      throw PgError("PostgreSQL: no parameter " + std::to_string(index), "");
    }
    if (params_.size() < static_cast<std::size_t>(index)) params_.resize(index);
    std::optional<std::string>& param = params_[static_cast<std::size_t>(index) - 1];
    std::visit(
        [&](const auto& given) {
          using T = std::decay_t<decltype(given)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            param.reset();
          } else if constexpr (std::is_same_v<T, std::string>) {
            param = given;
          } else {
            // The shortest text that reads back as the same number.
            char text[32];
            const auto written = std::to_chars(std::begin(text), std::end(text), given);
            param = std::string(text, written.ptr);
          }
        },
        value);
  }
  bool Step() override;
  bool IsNull(int column) const override { return Rows().IsNull(row_, column); }
  std::int64_t Int64(int column) const override { return Rows().Int64(row_, column); }
  double Double(int column) const override {
    const std::string_view text = Rows().Text(row_, column);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
      throw PgError("PostgreSQL: not a number: " + std::string(text), "");
    }
    return value;
  }
  std::string Text(int column) const override { return std::string(Rows().Text(row_, column)); }

 private:
  const PgRows& Rows() const;

  PgTransactionBackend& transaction_;
  const std::string sql_;
  std::vector<std::optional<std::string>> params_;
  std::optional<PgRows> rows_;
  int row_ = -1;
};

class PgTransactionBackend : public StoreTransaction::Backend {
 public:
  PgTransactionBackend(PgStoreDatabase& database, StoreTransaction::Kind kind)
      : database_(database), connection_(database.Take()) {
    const char* begin = kind == StoreTransaction::Kind::kWrite
                            ? "BEGIN ISOLATION LEVEL SERIALIZABLE"
                            : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
    try {
      connection_->Run(begin);
    } catch (const PgError&) {
      // A pooled connection the server closed meanwhile (a restart of
      // PostgreSQL): nothing was done yet, so a new one may begin instead.
      if (connection_->Reusable()) throw;
      connection_ = database.Connect();
      connection_->Run(begin);
    }
    open_ = true;
  }

  ~PgTransactionBackend() override {
    if (open_) {
      try {
        connection_->Run("ROLLBACK");
      } catch (const PgError&) {
        // Not reusable, so not returned below.
      }
    }
    database_.Return(std::move(connection_));
  }

  std::unique_ptr<StoreStatement::Backend> Prepare(std::string_view sql) override {
    return std::make_unique<PgStatementBackend>(*this, sql);
  }
  void Exec(const char* sql) override {
    try {
      connection_->Run(sql);
    } catch (const PgError& error) {
      Rethrow(error);
    }
  }
  std::int64_t LastInsertId() override { return Run("SELECT lastval()", {}).Int64(0, 0); }
  std::int64_t Changes() const override { return changes_; }
  void Commit() override {
    open_ = false;
    try {
      connection_->Run("COMMIT");
    } catch (const PgError& error) {
      // A serialization failure can come as late as the commit.
      Rethrow(error);
    }
  }

  PgRows Run(const std::string& sql, const std::vector<std::optional<std::string>>& params) {
    try {
      PgRows rows = connection_->Exec(sql, params);
      changes_ = rows.Changed();
      return rows;
    } catch (const PgError& error) {
      Rethrow(error);
    }
  }

 private:
  PgStoreDatabase& database_;
  std::unique_ptr<PgConnection> connection_;
  std::int64_t changes_ = 0;
  bool open_ = false;
};

bool PgStatementBackend::Step() {
  if (!rows_) rows_.emplace(transaction_.Run(sql_, params_));
  ++row_;
  return row_ < rows_->Count();
}

const PgRows& PgStatementBackend::Rows() const {
  VEL_VERIFY_OR_DEBUG_ASSERT(rows_ && row_ >= 0 && row_ < rows_->Count()) {
    throw PgError("PostgreSQL: a column read with no row", "");
  }
  return *rows_;
}

bool WordEnd(std::string_view text, std::size_t at) {
  return at >= text.size() ||
         !(std::isalnum(static_cast<unsigned char>(text[at])) != 0 || text[at] == '_');
}

// `sql` with every whole word `word` replaced.
std::string ReplaceWord(std::string_view sql, std::string_view word, std::string_view by) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t found = sql.find(word, at);
    if (found == std::string_view::npos) break;
    const bool whole = (found == 0 || WordEnd(sql, found - 1)) && WordEnd(sql, found + word.size());
    out.append(sql.substr(at, found - at));
    out.append(whole ? by : word);
    at = found + word.size();
  }
  out.append(sql.substr(at));
  return out;
}

}  // namespace

std::string PostgresParameters(std::string_view sql) {
  std::string out(sql);
  bool quoted = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\'') quoted = !quoted;
    if (!quoted && out[i] == '?' && i + 1 < out.size() &&
        std::isdigit(static_cast<unsigned char>(out[i + 1])) != 0) {
      out[i] = '$';
    }
  }
  return out;
}

std::string PostgresSchema(std::string_view sql) {
  std::string out = ReplaceWord(sql, "INTEGER PRIMARY KEY AUTOINCREMENT",
                                "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
  out = ReplaceWord(out, "INTEGER", "BIGINT");
  return ReplaceWord(out, "REAL", "DOUBLE PRECISION");
}

PgStoreDatabase::PgStoreDatabase(std::string url) : url_(std::move(url)) { Return(Take()); }

std::string PgStoreDatabase::Name() const {
  // postgresql://user:password@host/...: the password stays out of logs.
  const std::size_t scheme = url_.find("://");
  const std::size_t at = url_.find('@');
  if (scheme == std::string::npos || at == std::string::npos) return url_;
  const std::size_t colon = url_.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return url_;
  return url_.substr(0, colon) + url_.substr(at);
}

std::unique_ptr<PgConnection> PgStoreDatabase::Take() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<PgConnection> connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
  }
  return Connect();
}

std::unique_ptr<PgConnection> PgStoreDatabase::Connect() const {
  return std::make_unique<PgConnection>(url_);
}

void PgStoreDatabase::Return(std::unique_ptr<PgConnection> connection) {
  if (connection == nullptr || !connection->Reusable()) return;
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(connection));
}

std::unique_ptr<StoreTransaction::Backend> PgStoreDatabase::Begin(StoreTransaction::Kind kind) {
  return std::make_unique<PgTransactionBackend>(*this, kind);
}

int PgStoreDatabase::Migrate(std::span<const SchemaMigration> migrations) {
  const std::unique_ptr<PgConnection> connection = Take();
  connection->Run("BEGIN");
  try {
    connection->Exec("SELECT pg_advisory_xact_lock($1)", {std::to_string(kMigrationLock)});
    connection->Run("CREATE TABLE IF NOT EXISTS vel_schema (version BIGINT NOT NULL)");
    const PgRows version = connection->Exec("SELECT max(version) FROM vel_schema");
    const int found = version.IsNull(0, 0) ? 0 : static_cast<int>(version.Int64(0, 0));
    const int latest = migrations.empty() ? 0 : std::prev(migrations.end())->version;
    if (found > latest) {
      throw PgError("the database has schema version " + std::to_string(found) +
                        ", newer than this program's " + std::to_string(latest),
                    "");
    }
    for (const SchemaMigration& migration : migrations) {
      if (migration.version <= found) continue;
      connection->Run(PostgresSchema(migration.sql).c_str());
    }
    connection->Run("DELETE FROM vel_schema");
    connection->Exec("INSERT INTO vel_schema (version) VALUES ($1)", {std::to_string(latest)});
    connection->Run("COMMIT");
    return found;
  } catch (...) {
    try {
      connection->Run("ROLLBACK");
    } catch (const PgError&) {
    }
    throw;
  }
}

}  // namespace vel::companion
