/*
 * Backs the service interface with one shared object that holds no state and passes each call on
 * to the fetch function or to QProcess.
 */
#include "commands/net_services.h"

#include <QProcess>
#include <QStringList>

#include "shell/int_wait_form.h"

namespace {

class TProgramNetServices : public TNetServices {
 public:
  bool Fetch(const std::string& url, const std::string& user, const std::string& password, std::vector<uint8_t>& data,
             std::string& error, int64_t totalMs) override {
    data.clear();
    FetchLimits limits;
    limits.totalMs = totalMs;
    return FetchInternetFileShown(error, url, user, password, kInternetTimeoutMs, std::nullopt, data, "", limits);
  }
  bool Start(const std::string& program, const std::vector<std::string>& arguments) override {
    QStringList list;
    // Each argument stays its own list entry, so one with spaces, such as "my file.gif", reaches
    // the program in one piece.
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), list);
  }
};

}  // namespace

TNetServices& ProgramNetServices() {
  static TProgramNetServices services;
  return services;
}
