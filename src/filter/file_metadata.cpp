#include "filter/file_metadata.h"

#ifdef _WIN32

int copyMetadata(int /*original*/, int /*fd*/)
{
    return 0;
}

#else

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#ifdef COLLAPSE_SPACES_XATTR
#include <attr/error_context.h>
#include <attr/libattr.h>
#endif
#ifdef COLLAPSE_SPACES_ACL
#include <sys/acl.h>
#endif

namespace {

// What the process may not do, or the file system cannot hold, is left
// out; any other error fails.
[[maybe_unused]] bool isRefusal(int error)
{
    return error == EPERM || error == EACCES || error == ENOTSUP || error == ENOSYS;
}

#ifdef COLLAPSE_SPACES_XATTR

// libattr reports each attribute that it could not copy through this, with
// errno set: the first error that is not a refusal is kept.
struct AttrErrors {
    error_context context;
    int error;
};

extern "C" void noteAttrError(error_context* context, const char* /*format*/, ...)
{
    auto* errors = reinterpret_cast<AttrErrors*>(context);  // its first member
    if (errors->error == 0 && !isRefusal(errno)) {
        errors->error = errno;
    }
}

// The attributes but those that /etc/xattr.conf leaves to the ACL's copy or
// to no copy at all.
int copyAttributes(int original, int fd)
{
    AttrErrors errors = {{noteAttrError, nullptr, nullptr}, 0};
    if (attr_copy_fd("", original, "", fd, nullptr, &errors.context) != 0 && errors.error != 0) {
        errno = errors.error;
        return -1;
    }
    return 0;
}

#else

int copyAttributes(int /*original*/, int /*fd*/)
{
    return 0;
}

#endif

#ifdef COLLAPSE_SPACES_ACL

// The whole access ACL, also where it holds no more than the permission
// bits: the new file may have taken named entries from its directory's
// default ACL.
int copyAcl(int original, int fd)
{
    acl_t acl = acl_get_fd(original);
    if (acl == nullptr) {
        return isRefusal(errno) ? 0 : -1;
    }
    int result = acl_set_fd(fd, acl);
    if (result != 0 && isRefusal(errno)) {
        result = 0;
    }
    const int error = errno;
    acl_free(acl);
    errno = error;
    return result;
}

#else

int copyAcl(int /*original*/, int /*fd*/)
{
    return 0;
}

#endif

}  // namespace

int copyMetadata(int original, int fd)
{
    struct stat status = {};
    if (fstat(original, &status) != 0) {
        return -1;
    }
    // A user may not give a file away, nor, outside the group's members, the
    // group: what is not allowed stays the user's. chown first, as it clears
    // the set-ID bits and a file capability.
    if (fchown(fd, status.st_uid, status.st_gid) != 0) {
        (void)fchown(fd, static_cast<uid_t>(-1), status.st_gid);
    }
    if (copyAttributes(original, fd) != 0) {
        return -1;
    }
    // With an ACL, the group bits of the mode are its mask: the ACL, set
    // after them, puts the group's own entry back.
    if (fchmod(fd, status.st_mode & 07777) != 0) {
        return -1;
    }
    return copyAcl(original, fd);
}

#endif
