#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

namespace quillane::testing {

// A small file system of the test's own at `folder` (a tmpfs of `size`), unmounted when it goes;
// none where the machine allows no mount.
class SmallMount {
public:
    explicit SmallMount(QString folder, const QString& size = QStringLiteral("2m")) : folder_(std::move(folder)) {
        mounted_ = run({"-t", "tmpfs", "-o", QStringLiteral("size=") + size, "tmpfs", folder_});
    }
    ~SmallMount() {
        if (mounted_) run({folder_}, QStringLiteral("umount"));
    }
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;
    bool mounted() const { return mounted_; }
    bool readOnly() { return run({"-o", "remount,ro", folder_}); }
    bool writable() { return run({"-o", "remount,rw", folder_}); }

private:
    static bool run(const QStringList& arguments, const QString& program = QStringLiteral("mount")) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    QString folder_;
    bool mounted_ = false;
};

}  // namespace quillane::testing
