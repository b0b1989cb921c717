"""The package's exceptions and warning. Every failure is a ModelError, and
every ModelError carries the same attributes:

    file     the file concerned, as named from where Python runs ("" for none)
    record   the 1-based record (line) concerned, 0 when none is
    columns  (first, last) of the field concerned, or None
    field    the field's name ("natural gas produced", "production['bakk'].oil"), "" when unknown
    cause    the message without its place

Its message (str()) is the line the programs print after "PROGRAM: ".
"""

import errno as _errno
import os as _os


class ModelError(Exception):
    """A failure of the programs' rules, or an input that does not fit them."""

    def __init__(self, message, file="", record=0, columns=None, field="", cause=None):
        super().__init__(message)
        self.file = file
        self.record = record
        self.columns = columns
        self.field = field
        self.cause = message if cause is None else cause

    def __str__(self):
        return str(self.args[0]) if self.args else ""

    def __reduce__(self):
        return (type(self), (str(self),), self.__dict__)


class RecordError(ModelError, ValueError):
    """What a record holds (or a missing record): its file, record, columns and field are set."""


class GroupsError(RecordError):
    """A line of the uncertainty groups that ghguncertainty refuses; also ``line`` and ``column``
    (``record`` is the line, ``columns`` that column twice)."""

    def __init__(self, message, file="", line=0, column=0, cause=None):
        super().__init__(message, file, line, (column, column) if column else None, "", cause)
        self.line = line
        self.column = column


class FileAccessError(ModelError, OSError):
    """A file or directory that cannot be reached; ``errno``, ``strerror`` and ``filename`` are
    set as on any OSError (``errno`` None when no system call failed)."""

    def __init__(self, message, file="", record=0, columns=None, field="", cause=None, error_number=0):
        super().__init__(message, file, record, columns, field, cause)
        self.errno = error_number or None
        self.strerror = _os.strerror(error_number) if error_number else None
        self.filename = file or None


class MissingFileError(FileAccessError, FileNotFoundError):
    """A file or directory that is not there: also a FileNotFoundError."""


class InputError(ModelError, ValueError):
    """A Python value that does not fit its place (a column, a key, an option); ``field`` names it."""

    def __init__(self, message, field=None, cause=None):
        if field is None:
            field, _, rest = message.partition(": ")
            cause = rest if cause is None else cause
        super().__init__(message, "", 0, None, field, cause)


class ModelWarning(UserWarning):
    """What ghgcheck would report as an error, met by read_workspace() or tally(): the
    computation goes on as the programs would."""


def file_access_error(message, file="", record=0, columns=None, field="", cause=None, error_number=0):
    """The FileAccessError for a failed system call: a MissingFileError for ENOENT."""
    kind = MissingFileError if error_number == _errno.ENOENT else FileAccessError
    return kind(message, file, record, columns, field, cause, error_number)


for _class in (ModelError, RecordError, GroupsError, FileAccessError, MissingFileError, InputError, ModelWarning):
    _class.__module__ = "ghgmodel"
