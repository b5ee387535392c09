"""The one error type of the command: its text goes to standard error, the exit status is 2."""


class CliError(Exception):
    """A reason the command cannot give an answer (bad input, unreadable file, module error)."""


def module_call(function, *args) -> str:
    """Calls a function of the native module; its error text becomes a CliError."""
    try:
        return function(*args)
    except ValueError as error:
        raise CliError(str(error)) from None
