from rilo_native_cli.cli import run

run()
